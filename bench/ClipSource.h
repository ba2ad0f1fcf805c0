#pragma once
// The clip the copy and paste benchmarks paste: one message of 200 two-bit
// signals in a 64-byte frame, each with a comment, an attribute value and
// value descriptions, as DBC text; its identifier (256) is one the
// generator's database has.

#include <string>

namespace kestrel::bench {

inline std::string WideMessageText() {
    std::string text = "VERSION \"\"\r\n\r\nBU_: SRC DST\r\n\r\nBO_ 256 Wide: 64 SRC\r\n";
    for (int s = 0; s < 200; ++s) {
        text += " SG_ W_" + std::to_string(s) + " : " + std::to_string(2 * s) +
                "|2@1+ (1,0) [0|3] \"\" DST\r\n";
    }
    text += "BA_DEF_ SG_ \"GenSigStartValue\" FLOAT 0 100000;\r\n";
    text += "BA_DEF_DEF_ \"GenSigStartValue\" 0;\r\n";
    for (int s = 0; s < 200; ++s) {
        const std::string name = "W_" + std::to_string(s);
        text += "CM_ SG_ 256 " + name + " \"Signal " + std::to_string(s) + "\";\r\n";
        text += "BA_ \"GenSigStartValue\" SG_ 256 " + name + " 1;\r\n";
        text += "VAL_ 256 " + name + " 0 \"Off\" 1 \"On\" 2 \"Error\" 3 \"Not available\" ;\r\n";
    }
    return text;
}

}  // namespace kestrel::bench
