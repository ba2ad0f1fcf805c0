// Attribute and value-description editing in the model: typed values read
// per type and range, definitions built and refused, definition edits that
// carry, rename or remove every value, and value-description pairs read,
// checked against the signal's raw range and written back.

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "core/model/AttrEditing.h"
#include "core/model/Database.h"
#include "core/writer/DbcWriter.h"

namespace kestrel::test {
namespace {

// The shared fixture, lines joined with CR LF. Its signals give the raw ranges the
// value-description cases check: Speed has 8 unsigned bits, Temp 12 signed and Big 64 unsigned. It
// has one attribute definition of each value type. Its values are what the definition edits must
// carry: GenMsgCycleTime set on both messages (20 and 500), SigMode on both of Zeta's signals (1
// and 0, that is On and Off) and BusType on the network. Free's range of 0 to 0 is the case with
// no limit.
const std::string kFile = Lines({
    "VERSION \"\"",
    "BS_:",
    "BU_: Engine Brakes",
    "BO_ 100 Zeta: 8 Engine",
    " SG_ Speed : 0|8@1+ (1,0) [0|255] \"km/h\" Brakes",
    " SG_ Temp : 8|12@1- (1,0) [0|0] \"\" Brakes",
    "BO_ 200 Mid: 8 Brakes",
    " SG_ Big : 0|64@1+ (1,0) [0|0] \"\" Engine",
    "BA_DEF_ BU_ \"NodeLayer\" INT 0 10;",
    "BA_DEF_ BO_ \"GenMsgCycleTime\" INT 0 1000;",
    "BA_DEF_ BO_ \"Free\" INT 0 0;",
    "BA_DEF_ BO_ \"Mask\" HEX 0 255;",
    "BA_DEF_ SG_ \"SigMode\" ENUM \"Off\",\"On\";",
    "BA_DEF_ SG_ \"Gain\" FLOAT -1.5 2.5;",
    "BA_DEF_ \"BusType\" STRING ;",
    "BA_DEF_DEF_ \"NodeLayer\" 1;",
    "BA_DEF_DEF_ \"GenMsgCycleTime\" 100;",
    "BA_DEF_DEF_ \"Free\" 0;",
    "BA_DEF_DEF_ \"Mask\" 0;",
    "BA_DEF_DEF_ \"SigMode\" \"Off\";",
    "BA_DEF_DEF_ \"Gain\" 1;",
    "BA_DEF_DEF_ \"BusType\" \"CAN\";",
    "BA_ \"BusType\" \"CAN FD\";",
    "BA_ \"GenMsgCycleTime\" BO_ 100 20.000000;",
    "BA_ \"GenMsgCycleTime\" BO_ 200 500.000000;",
    "BA_ \"SigMode\" SG_ 100 Speed 1;",
    "BA_ \"SigMode\" SG_ 100 Temp 0;",
    "VAL_ 100 Speed 0 \"Stop\" 1 \"Go\" ;",
});

// A failed load is marked with EXPECT rather than ASSERT, because gtest's fatal assertions only
// work in functions that return void. The loaded model is returned either way.
std::unique_ptr<CLoaded> Load() {
    auto loaded = LoadText(kFile);
    EXPECT_EQ(loaded->result, 1);
    return loaded;
}

// The text the writer builds for the whole model. The tests search it for exact statements,
// compare two saves byte for byte, and load it again to see that it reads back.
std::string Save(const CDBCFileOperate& db) {
    std::string out;
    BuildDbcText(db, out);
    return out;
}

// One typed value for the definition named name of the given object. A case is accepted when
// expected is set, and refused when it is nullptr.
struct InputCase {
    EAttrObject object;
    const char* name;
    const char* text;
    const char* expected;  // the value shown afterwards, or nullptr when refused
    const char* refusal;   // the refusal, when refused
};

// These cases show the rules each type keeps. INT takes decimal only, so "0x10" and "" are
// refused, and blanks around the number are dropped (" -0 " shows as "0"). HEX takes "0x" in
// either case or decimal. FLOAT shows six decimals and refuses "nan". ENUM matches names exactly:
// it refuses "on" and the index "1". STRING takes anything but a double quote, the empty text
// included.
TEST(AttrEditingTest, TypedValuesAreReadByTypeAndRange) {
    auto loaded = Load();
    const CDBCFileOperate& db = *loaded->db;
    const InputCase cases[] = {
        {kAttrMessage, "GenMsgCycleTime", "1000", "1000", nullptr},
        {kAttrMessage, "GenMsgCycleTime", " -0 ", "0", nullptr},
        {kAttrMessage, "GenMsgCycleTime", "1001", nullptr,
         "The value of GenMsgCycleTime must be a whole number from 0 to 1000."},
        {kAttrMessage, "GenMsgCycleTime", "12.5", nullptr,
         "The value of GenMsgCycleTime must be a whole number from 0 to 1000."},
        {kAttrMessage, "GenMsgCycleTime", "0x10", nullptr,
         "The value of GenMsgCycleTime must be a whole number from 0 to 1000."},
        {kAttrMessage, "GenMsgCycleTime", "", nullptr,
         "The value of GenMsgCycleTime must be a whole number from 0 to 1000."},
        // A range of 0 to 0 sets no limit.
        {kAttrMessage, "Free", "-123456789012", "-123456789012", nullptr},
        {kAttrMessage, "Free", "18446744073709551615", "18446744073709551615", nullptr},
        {kAttrMessage, "Free", "18446744073709551616", nullptr,
         "The value of Free must be a whole number."},
        {kAttrMessage, "Mask", "0xfF", "255", nullptr},
        {kAttrMessage, "Mask", "200", "200", nullptr},
        {kAttrMessage, "Mask", "0x100", nullptr,
         "The value of Mask must be a whole number from 0 to 255 (0x... or decimal)."},
        {kAttrMessage, "Mask", "0xg", nullptr,
         "The value of Mask must be a whole number from 0 to 255 (0x... or decimal)."},
        {kAttrSignal, "Gain", "2.5", "2.500000", nullptr},
        {kAttrSignal, "Gain", "-1.5e0", "-1.500000", nullptr},
        {kAttrSignal, "Gain", "2.51", nullptr,
         "The value of Gain must be a number from -1.5 to 2.5."},
        {kAttrSignal, "Gain", "one", nullptr,
         "The value of Gain must be a number from -1.5 to 2.5."},
        {kAttrSignal, "Gain", "nan", nullptr,
         "The value of Gain must be a number from -1.5 to 2.5."},
        {kAttrSignal, "SigMode", "On", "On", nullptr},
        {kAttrSignal, "SigMode", "on", nullptr, "The value of SigMode must be one of: Off, On."},
        {kAttrSignal, "SigMode", "1", nullptr, "The value of SigMode must be one of: Off, On."},
        {kAttrNetwork, "BusType", "CAN XL, 2 lanes", "CAN XL, 2 lanes", nullptr},
        {kAttrNetwork, "BusType", "", "", nullptr},
        {kAttrNetwork, "BusType", "say \"hi\"", nullptr,
         "The value of BusType cannot hold a double quote."},
    };
    // Each value slot starts as a copy of its definition, so it has the definition's type before
    // it is read. When the value is accepted, the text an editor would start with (AttrInputText)
    // must read back to the same slot. For example, Mask "0xfF" shows "255", and whatever
    // AttrInputText gives for it must read back to 255 again.
    for (const InputCase& c : cases) {
        const CAttrRecord* def = FindAttrDefinition(db, c.object, c.name);
        ASSERT_NE(def, nullptr) << c.name;
        CAttrRecord value = *def;
        const std::string refusal = ParseAttrInput(*def, c.text, value.m_value);
        if (c.expected != nullptr) {
            EXPECT_EQ(refusal, "") << c.name << " " << c.text;
            EXPECT_EQ(FormatValue(value), c.expected) << c.name << " " << c.text;
            // The editor's text reads back to the same value.
            CAttrSlot again;
            EXPECT_EQ(ParseAttrInput(*def, AttrInputText(*def, value.m_value), again), "");
            EXPECT_EQ(again, value.m_value) << c.name << " " << c.text;
        } else {
            EXPECT_EQ(refusal, c.refusal) << c.name << " " << c.text;
        }
    }
}

// One slot is read into for each typed value in turn, and each read overwrites it. The save shows
// that index 0 replaces Zeta's first own value (its cycle time 20 becomes 40) and that -1 appends
// the Mask value after it.
TEST(AttrEditingTest, OwnValuesAreSetAppendedAndResetAndTheFileKeepsThem) {
    auto loaded = Load();
    CDBCFileOperate& db = *loaded->db;
    CMSGData* zeta = db.FindMessageById(100);
    CMSGData* mid = db.FindMessageById(200);
    const CAttrRecord* cycle = FindAttrDefinition(db, kAttrMessage, "GenMsgCycleTime");
    const CAttrRecord* mask = FindAttrDefinition(db, kAttrMessage, "Mask");
    CAttrSlot slot;
    ASSERT_EQ(ParseAttrInput(*cycle, "40", slot), "");
    SetOwnValue(zeta->m_vecAttrValues, *cycle, 0, slot);
    ASSERT_EQ(ParseAttrInput(*mask, "0x1f", slot), "");
    SetOwnValue(zeta->m_vecAttrValues, *mask, -1, slot);
    // Mid's only own value is its cycle time 500. The first reset removes it and returns true; the
    // second finds nothing left to remove and returns false.
    EXPECT_TRUE(ResetOwnValue(mid->m_vecAttrValues, "GenMsgCycleTime"));
    EXPECT_FALSE(ResetOwnValue(mid->m_vecAttrValues, "GenMsgCycleTime"));
    // The network's definitions hold its value, so the value is read against definition 0
    // (BusType) and stored by its index.
    ASSERT_EQ(ParseAttrInput(db.m_vecNetworkAttrDefs[0], "FlexRay", slot), "");
    SetNetworkValue(db, 0, slot);

    const std::string text = Save(db);
    // The two statements come out next to each other in the order they were set. The typed "0x1f"
    // of the HEX attribute is written as decimal 31.
    EXPECT_NE(text.find("BA_ \"GenMsgCycleTime\" BO_ 100 40;\r\nBA_ \"Mask\" BO_ 100 31;\r\n"),
              std::string::npos);
    EXPECT_EQ(text.find("BO_ 200 500"), std::string::npos);
    EXPECT_NE(text.find("BA_ \"BusType\" \"FlexRay\";"), std::string::npos);
    EXPECT_EQ(text.find("CAN FD"), std::string::npos);

    // Loading the save and saving it again must give the same bytes, so nothing the edits left is
    // lost or reordered by a second pass.
    auto again = LoadText(text);
    ASSERT_EQ(again->result, 1);
    EXPECT_EQ(Save(*again->db), text);
    // FormatValue is given the definition itself, because the network's value is held in it.
    EXPECT_EQ(FormatValue(again->db->m_vecNetworkAttrDefs[0]), "FlexRay");

    // Reset of the network value takes it out of the definition and the file.
    EXPECT_TRUE(ResetNetworkValue(db, 0));
    // After the reset the definition has no value set, so the writer leaves out the BA_ statement.
    // A second reset then returns false.
    EXPECT_EQ(db.m_vecNetworkAttrDefs[0].m_bValueSet, 0);
    EXPECT_EQ(Save(db).find("BA_ \"BusType\""), std::string::npos);
    EXPECT_FALSE(ResetNetworkValue(db, 0));
}

// One definition as the dialog gives it. The range and default are texts, names are the ENUM value
// names, and refusal is empty when the definition must be built.
struct DefCase {
    const char* name;
    int type;
    const char* min;
    const char* max;
    std::vector<std::string> names;
    const char* def;
    const char* refusal;
};

// Each case builds a new message definition (index -1). Names are checked across all objects,
// because a file holds one default per name: "Mask" clashes with a message definition and
// "SigMode" with a signal one. "Speed" is accepted, since no attribute is named that. A default
// that breaks its own definition is refused with the text "Default: " before the value's refusal.
TEST(AttrEditingTest, DefinitionsAreBuiltOrRefusedWithTheReason) {
    auto loaded = Load();
    const CDBCFileOperate& db = *loaded->db;
    const DefCase cases[] = {
        {"GenSigStartValue", kAttrInt, "-5", "5", {}, "0", ""},
        {"Mask2", kAttrHex, "0x0", "0xFFFF", {}, "0x10", ""},
        {"Ratio", kAttrFloat, "0", "1.5", {}, "0.25", ""},
        {"Label", kAttrString, "", "", {}, "none", ""},
        {"Speed", kAttrEnum, "", "", {"Slow", "Fast"}, "Fast", ""},
        {"Gen Cycle",
         kAttrInt,
         "0",
         "1",
         {},
         "0",
         "The attribute name \"Gen Cycle\" cannot hold a blank: a name starts with a letter or "
         "\"_\" and holds only letters, digits and \"_\"."},
        {"", kAttrInt, "0", "1", {}, "0", "An attribute name cannot be empty."},
        {"Mask",
         kAttrInt,
         "0",
         "1",
         {},
         "0",
         "An attribute named Mask is already defined for messages."},
        // A file holds one default per name: a name of another object's definition.
        {"SigMode",
         kAttrInt,
         "0",
         "1",
         {},
         "0",
         "An attribute named SigMode is already defined for signals."},
        {"Range",
         kAttrInt,
         "5",
         "1",
         {},
         "3",
         "The range must be two whole numbers, the minimum not above the maximum."},
        {"Range",
         kAttrFloat,
         "0",
         "x",
         {},
         "0",
         "The range must be two numbers, the minimum not above the maximum."},
        {"Range",
         kAttrInt,
         "0",
         "10",
         {},
         "11",
         "Default: The value of Range must be a whole number from 0 to 10."},
        {"Speed", kAttrEnum, "", "", {}, "", "An ENUM attribute needs at least one value name."},
        {"Speed", kAttrEnum, "", "", {"A", "A"}, "A", "The value name A is given twice."},
        {"Speed",
         kAttrEnum,
         "",
         "",
         {"A,B"},
         "A,B",
         "The value name \"A,B\" must not be empty and cannot hold a comma or a double quote."},
        {"Speed", kAttrEnum, "", "", {"A"}, "B", "Default: The value of Speed must be one of: A."},
        {"Strange",
         kAttrUnknown,
         "",
         "",
         {},
         "",
         "The value type must be INT, HEX, FLOAT, STRING or ENUM."},
    };
    // An accepted definition is turned back into dialog input (AttrDefInputOf), built again, and
    // must have the same content. The dialog's texts therefore lose nothing of a definition.
    for (const DefCase& c : cases) {
        CAttrDefInput input;
        input.m_szName = c.name;
        input.m_nValueType = c.type;
        input.m_szMin = c.min;
        input.m_szMax = c.max;
        input.m_vecEnumNames = c.names;
        input.m_szDefault = c.def;
        CAttrRecord def;
        EXPECT_EQ(BuildAttrDefinition(db, kAttrMessage, -1, input, def), c.refusal) << c.name;
        if (std::string(c.refusal).empty()) {
            // What the dialog shows of the definition builds the same one again.
            CAttrRecord again;
            EXPECT_EQ(BuildAttrDefinition(db, kAttrMessage, -1, AttrDefInputOf(def), again), "");
            EXPECT_TRUE(again.SameContent(def)) << c.name;
        }
    }
    // An ENUM default that names no value is offered as the file wrote it.
    CAttrRecord sigMode = *FindAttrDefinition(db, kAttrSignal, "SigMode");
    sigMode.m_default.m_int = -1;
    sigMode.m_default.m_text = "Medium";
    EXPECT_EQ(AttrDefInputOf(sigMode).m_szDefault, "Medium");
    // A definition keeps its own name when edited in place.
    CAttrDefInput same = AttrDefInputOf(*FindAttrDefinition(db, kAttrMessage, "Mask"));
    CAttrRecord def;
    EXPECT_EQ(BuildAttrDefinition(db, kAttrMessage, 2, same, def), "");
}

// A definition edited in place is refused only for what the user changed: a
// name, value names or a default as the file has them stay while left alone.
TEST(AttrEditingTest, AnEditedDefinitionIsCheckedOnlyWhereTheUserChangedIt) {
    // GenMsgSendType repeats the value name "NotUsed", and NWM-WakeupAllowed has a hyphen that the
    // name rule refuses. Both are kept as the file has them while the user leaves them alone.
    auto loaded = LoadText(Lines({
        "VERSION \"\"",
        "BS_:",
        "BU_: Engine",
        "BA_DEF_ BO_ \"GenMsgSendType\" ENUM \"Cyclic\",\"NotUsed\",\"NotUsed\";",
        "BA_DEF_ BU_ \"NWM-WakeupAllowed\" ENUM \"No\",\"Yes\";",
        "BA_DEF_DEF_ \"GenMsgSendType\" \"Cyclic\";",
        "BA_DEF_DEF_ \"NWM-WakeupAllowed\" \"No\";",
    }));
    ASSERT_EQ(loaded->result, 1);
    CDBCFileOperate& db = *loaded->db;
    const CAttrDefInput sendType = AttrDefInputOf(db.m_vecMessageAttrDefs[0]);
    const CAttrDefInput wakeup = AttrDefInputOf(db.m_vecNodeAttrDefs[0]);
    CAttrRecord def;
    // Unchanged, or only the default changed: accepted, the names as read.
    EXPECT_EQ(BuildAttrDefinition(db, kAttrMessage, 0, sendType, def), "");
    CAttrDefInput input = sendType;
    input.m_szDefault = "NotUsed";
    ASSERT_EQ(BuildAttrDefinition(db, kAttrMessage, 0, input, def), "");
    // With "NotUsed" named twice, the default takes index 1, the first place that name appears.
    // The duplicate names stay as read.
    EXPECT_EQ(def.m_default.m_int, 1);
    EXPECT_EQ(*def.m_pEnumValues, sendType.m_vecEnumNames);
    EXPECT_EQ(BuildAttrDefinition(db, kAttrNode, 0, wakeup, def), "");
    // What the user changed is checked as ever.
    input.m_vecEnumNames = {"A", "A"};
    input.m_szDefault = "A";
    EXPECT_EQ(BuildAttrDefinition(db, kAttrMessage, 0, input, def),
              "The value name A is given twice.");
    input = wakeup;
    input.m_szName = "NWM-Wakeup";
    // Once the name is changed, the name rule applies again and refuses the hyphen. rfind with
    // position 0 checks only that the refusal starts with that text.
    EXPECT_EQ(BuildAttrDefinition(db, kAttrNode, 0, input, def).rfind("The attribute name", 0), 0u);

    // An ENUM default that names no value is offered empty and kept as read
    // until a value is picked, also when names are added.
    db.m_vecMessageAttrDefs[0].m_default = CAttrSlot();
    db.m_vecMessageAttrDefs[0].m_default.m_int = -1;
    input = AttrDefInputOf(db.m_vecMessageAttrDefs[0]);
    EXPECT_EQ(input.m_szDefault, "");
    ASSERT_EQ(BuildAttrDefinition(db, kAttrMessage, 0, input, def), "");
    EXPECT_EQ(def.m_default.m_int, -1);
    input.m_vecEnumNames.push_back("Event");
    ASSERT_EQ(BuildAttrDefinition(db, kAttrMessage, 0, input, def), "");
    EXPECT_EQ(def.m_default.m_int, -1);
    input.m_szDefault = "Event";
    ASSERT_EQ(BuildAttrDefinition(db, kAttrMessage, 0, input, def), "");
    // The names are now Cyclic, NotUsed, NotUsed and Event, so picking "Event" gives index 3.
    EXPECT_EQ(def.m_default.m_int, 3);
}

// Applies a plan as the edit command does.
void Apply(CDBCFileOperate& db, EAttrObject object, CAttrDefPlan& plan) {
    AttrDefinitions(db, object) = plan.m_vecDefinitions;
    for (CAttrValueHolder& holder : plan.m_vecHolders) {
        if (holder.m_pElement == nullptr) {
            db.m_vecNetworkAttrValues = holder.m_vecValues;
        } else {
            *OwnAttrValues(*holder.m_pElement) = holder.m_vecValues;
        }
    }
}

// Builds a definition that the test expects to be accepted. A refusal marks the test as failed but
// still returns the record.
CAttrRecord Built(const CDBCFileOperate& db, EAttrObject object, int index, CAttrDefInput input) {
    CAttrRecord def;
    EXPECT_EQ(BuildAttrDefinition(db, object, index, input, def), "");
    return def;
}

// Two messages hold GenMsgCycleTime values: Zeta holds 20 and Mid holds 500. The rename to
// CycleTime and the change to FLOAT with a maximum of 600 carry both values, and the save writes
// them with six decimals.
TEST(AttrEditingTest, RenamingAndRetypingCarryEveryValueAndRefuseOneThatNoLongerFits) {
    auto loaded = Load();
    CDBCFileOperate& db = *loaded->db;
    EXPECT_EQ(CountAttrValues(db, kAttrMessage, 0), 2u);

    CAttrDefInput input = AttrDefInputOf(db.m_vecMessageAttrDefs[0]);
    input.m_szName = "CycleTime";
    input.m_nValueType = kAttrFloat;
    input.m_szMax = "600";
    CAttrRecord def = Built(db, kAttrMessage, 0, input);
    CAttrDefPlan plan;
    EXPECT_EQ(PlanAttrDefinitionEdit(db, kAttrMessage, 0, &def, plan), "");
    EXPECT_EQ(plan.m_vecHolders.size(), 2u);
    Apply(db, kAttrMessage, plan);
    std::string text = Save(db);
    EXPECT_NE(text.find("BA_DEF_ BO_ \"CycleTime\" FLOAT 0.000000 600.000000 ;"),
              std::string::npos);
    EXPECT_NE(text.find("BA_DEF_DEF_ \"CycleTime\" 100.000000 ;"), std::string::npos);
    EXPECT_NE(text.find("BA_ \"CycleTime\" BO_ 100 20.000000;"), std::string::npos);
    EXPECT_NE(text.find("BA_ \"CycleTime\" BO_ 200 500.000000;"), std::string::npos);
    EXPECT_EQ(text.find("GenMsgCycleTime"), std::string::npos);
    EXPECT_EQ(LoadText(text)->result, 1);

    // Mid's 500 does not fit 0..100: refused, naming the message.
    input = AttrDefInputOf(db.m_vecMessageAttrDefs[0]);
    input.m_szMax = "100";
    input.m_szDefault = "10";
    def = Built(db, kAttrMessage, 0, input);
    // A value that no longer fits refuses the whole plan. The message names the holder and shows
    // the value as it is formatted now ("500.000000"), then gives the definition's own refusal
    // after CR LF. The plan is left with no holders, so nothing can be applied.
    EXPECT_EQ(
        PlanAttrDefinitionEdit(db, kAttrMessage, 0, &def, plan),
        "The message Mid holds the value 500.000000 of CycleTime, which the changed definition "
        "does not allow.\r\nThe value of CycleTime must be a number from 0 to 100.");
    EXPECT_TRUE(plan.m_vecHolders.empty());

    // ENUM names reordered: values follow their names, not their places.
    input = AttrDefInputOf(db.m_vecSignalAttrDefs[0]);
    // Values follow their names, not their indexes: Speed held On (index 1) and Temp held Off
    // (index 0). After the reorder to Idle, On, Off, they still show On and Off.
    input.m_vecEnumNames = {"Idle", "On", "Off"};
    def = Built(db, kAttrSignal, 0, input);
    ASSERT_EQ(PlanAttrDefinitionEdit(db, kAttrSignal, 0, &def, plan), "");
    Apply(db, kAttrSignal, plan);
    EXPECT_EQ(FormatValue(db.FindMessageById(100)->FindSignal("Speed")->AttrValues()[0]), "On");
    EXPECT_EQ(FormatValue(db.FindMessageById(100)->FindSignal("Temp")->AttrValues()[0]), "Off");
    // Dropping a name that a value uses is refused.
    input.m_vecEnumNames = {"Idle", "Off"};
    def = Built(db, kAttrSignal, 0, input);
    EXPECT_EQ(PlanAttrDefinitionEdit(db, kAttrSignal, 0, &def, plan),
              "The signal Speed of message Zeta holds the value On of SigMode, which the changed "
              "definition does not allow.\r\nThe value of SigMode must be one of: Idle, Off.");
    // STRING takes any of them as text.
    input = AttrDefInputOf(db.m_vecSignalAttrDefs[0]);
    // Changing the type to STRING turns each ENUM value into its name as text, so Speed's value is
    // written quoted as "On".
    input.m_nValueType = kAttrString;
    input.m_szDefault = "Off";
    def = Built(db, kAttrSignal, 0, input);
    ASSERT_EQ(PlanAttrDefinitionEdit(db, kAttrSignal, 0, &def, plan), "");
    Apply(db, kAttrSignal, plan);
    EXPECT_NE(Save(db).find("BA_ \"SigMode\" SG_ 100 Speed \"On\";"), std::string::npos);

    // The network definition carries its own value.
    input = AttrDefInputOf(db.m_vecNetworkAttrDefs[0]);
    // A renamed network definition keeps the value it holds, and the value is written under the
    // new name.
    input.m_szName = "Bus";
    def = Built(db, kAttrNetwork, 0, input);
    ASSERT_EQ(PlanAttrDefinitionEdit(db, kAttrNetwork, 0, &def, plan), "");
    Apply(db, kAttrNetwork, plan);
    EXPECT_EQ(FormatValue(db.m_vecNetworkAttrDefs[0]), "CAN FD");
    EXPECT_NE(Save(db).find("BA_ \"Bus\" \"CAN FD\";"), std::string::npos);
}

// Deleting the signal definition at index 0 (SigMode) leaves one signal definition, Gain. Its two
// holders, Speed and Temp, lose their values.
TEST(AttrEditingTest, DeletingADefinitionTakesItsDefaultAndEveryValue) {
    auto loaded = Load();
    CDBCFileOperate& db = *loaded->db;
    CAttrDefPlan plan;
    ASSERT_EQ(PlanAttrDefinitionEdit(db, kAttrSignal, 0, nullptr, plan), "");
    EXPECT_EQ(plan.m_vecDefinitions.size(), 1u);
    EXPECT_EQ(plan.m_vecHolders.size(), 2u);
    Apply(db, kAttrSignal, plan);
    ASSERT_EQ(PlanAttrDefinitionEdit(db, kAttrNetwork, 0, nullptr, plan), "");
    Apply(db, kAttrNetwork, plan);
    const std::string text = Save(db);
    EXPECT_EQ(text.find("SigMode"), std::string::npos);
    EXPECT_EQ(text.find("BusType"), std::string::npos);
    EXPECT_EQ(LoadText(text)->result, 1);
    // Adding appends without values.
    CAttrDefInput input;
    input.m_szName = "SigMode";
    input.m_nValueType = kAttrInt;
    input.m_szMin = "0";
    input.m_szMax = "3";
    input.m_szDefault = "2";
    CAttrRecord def = Built(db, kAttrSignal, -1, input);
    ASSERT_EQ(PlanAttrDefinitionEdit(db, kAttrSignal, -1, &def, plan), "");
    EXPECT_TRUE(plan.m_vecHolders.empty());
    Apply(db, kAttrSignal, plan);
    EXPECT_NE(Save(db).find("BA_DEF_ SG_ \"SigMode\" INT 0 3 ;"), std::string::npos);
    EXPECT_NE(Save(db).find("BA_DEF_DEF_ \"SigMode\" 2 ;"), std::string::npos);
}

// Pairs are read from blank-separated text. A text in quotes may hold blanks or be empty, and a
// value may be negative. The formatter always ends with a blank and starts with one only when
// asked to. A value with no text, a value that is not a number, and a quote left open are all
// refused.
TEST(AttrEditingTest, ValueDescriptionsAreReadCheckedAndWrittenInTheStandardForm) {
    std::vector<CValueDesc> pairs;
    ASSERT_TRUE(ParseValueDescs(" 0 \"Stop\"  1 \"Go on\" -1 \"\" ", pairs));
    ASSERT_EQ(pairs.size(), 3u);
    EXPECT_EQ(pairs[1].m_szText, "Go on");
    EXPECT_EQ(pairs[2].m_nValue, -1);
    EXPECT_EQ(FormatValueDescs(pairs, true), " 0 \"Stop\" 1 \"Go on\" -1 \"\" ");
    EXPECT_EQ(FormatValueDescs(pairs, false), "0 \"Stop\" 1 \"Go on\" -1 \"\" ");
    EXPECT_FALSE(ParseValueDescs(" 0 \"Stop\" 1 ", pairs));
    EXPECT_FALSE(ParseValueDescs(" x \"Stop\"", pairs));
    EXPECT_FALSE(ParseValueDescs(" 1 \"open", pairs));

    auto loaded = Load();
    // Each signal's length and sign set the raw range a value must lie in: Speed 0 to 255, Temp
    // -2048 to 2047, Big 0 to 2^64 - 1.
    const CSIGData* speed = loaded->db->FindMessageById(100)->FindSignal("Speed");  // 8 unsigned
    const CSIGData* temp = loaded->db->FindMessageById(100)->FindSignal("Temp");    // 12 signed
    const CSIGData* big = loaded->db->FindMessageById(200)->FindSignal("Big");      // 64 unsigned
    ASSERT_TRUE(ParseValueDescs(speed->ValueDescs(), pairs));
    struct Case {
        const CSIGData* signal;
        int index;
        const char* value;
        const char* text;
        const char* refusal;
    };
    // An index of -1 adds a pair, and the others edit the pair at that place in Speed's list (0
    // "Stop", 1 "Go"). So value 1 is refused as a new pair but kept when pair 1 itself is edited.
    // With no signal, the range is every signed or unsigned 64-bit number.
    const Case cases[] = {
        {speed, -1, "255", "Max", ""},
        {speed, -1, "256", "Max",
         "The value must be a whole number from 0 to 255 (the raw values of 8 unsigned bits)."},
        {speed, -1, "-1", "Max",
         "The value must be a whole number from 0 to 255 (the raw values of 8 unsigned bits)."},
        {speed, -1, "1.5", "Max",
         "The value must be a whole number from 0 to 255 (the raw values of 8 unsigned bits)."},
        {speed, -1, "1", "Again", "The value 1 already has a description."},
        {speed, 1, "1", "Go!", ""},
        {speed, 0, "2", "say \"x\"", "A value description cannot hold a double quote."},
        {temp, -1, "-2048", "Min", ""},
        {temp, -1, "2048", "Min",
         "The value must be a whole number from -2048 to 2047 (the raw values of 12 signed bits)."},
        {big, -1, "18446744073709551615", "All", ""},
        {nullptr, -1, "-9223372036854775808", "Low", ""},
        {nullptr, -1, "x", "Low",
         "The value must be a whole number from -9223372036854775808 to 18446744073709551615."},
        {nullptr, -1, "18446744073709551616", "High",
         "The value must be a whole number from -9223372036854775808 to 18446744073709551615."},
        {nullptr, -1, "18446744073709551615", "High", ""},
    };
    for (const Case& c : cases) {
        CValueDesc pair;
        EXPECT_EQ(ParseValueDesc(c.signal, pairs, c.index, c.value, c.text, pair), c.refusal)
            << c.value;
        if (std::string(c.refusal).empty()) {
            EXPECT_EQ(FormatValueDescValue(pair), std::string(c.value).substr(0));
            EXPECT_EQ(pair.m_szText, c.text);
        }
    }
    // Value table names follow the same rule as attribute names, and the refusal is worded the
    // same way.
    EXPECT_EQ(ValueTableNameRefusal(loaded->db->m_vecValueTables, -1, "Table 1"),
              "The value table name \"Table 1\" cannot hold a blank: a name starts with a letter "
              "or \"_\" and holds only letters, digits and \"_\".");
}

}  // namespace
}  // namespace kestrel::test
