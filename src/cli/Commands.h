#pragma once
// The subcommands of kestrel-dbc. Each returns the process exit code:
// 0 success, 1 a file was refused or could not be written, 2 usage or I/O error.

#include <string>
#include <vector>

namespace kestrel::cli {

int RunCheck(const std::vector<std::string>& args);
int RunDump(const std::vector<std::string>& args);
int RunConvert(const std::vector<std::string>& args);
// 0 the databases are the same, 1 they differ, 2 usage, I/O error or a refused file.
int RunDiff(const std::vector<std::string>& args);

}  // namespace kestrel::cli
