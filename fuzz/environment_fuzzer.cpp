// MRQ_* variables through ParseMachineConfig. Input: lines NAME=VALUE (the
// first '=' splits; a later line of the same name wins). Every input gives
// settings or a one-line message naming a variable; accepted drives are
// absolute host folders without a trailing '/'.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

#include "fuzz/fuzz_machine.h"
#include "platform/dos/machine_config.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::map<std::string, std::string> variables;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start);
    const size_t equals = line.find('=');
    if (equals != std::string::npos) variables[line.substr(0, equals)] = line.substr(equals + 1);
    start = end + 1;
  }
  MachineConfig config;
  std::string error;
  const std::string warning = UnknownVariablesWarning(variables);
  FuzzCheck(warning.empty() || warning.find("MRQ_") != std::string::npos, "a warning that names no variable");
  if (!ParseMachineConfig(variables, &config, &error)) {
    FuzzCheck(error.find("MRQ_") != std::string::npos, "a refusal that names no variable");
    return 0;
  }
  FuzzCheck(error.empty(), "an accepted environment with a message");
  for (const auto& [letter, folder] : config.drives) {
    FuzzCheck(letter >= 'A' && letter <= 'Z', "a drive letter outside A to Z");
    FuzzCheck(!folder.empty() && folder[0] == '/', "a drive folder that is not absolute");
    FuzzCheck(folder == "/" || folder.back() != '/', "a drive folder with a trailing '/'");
  }
  FuzzCheck(config.scale >= 1 && config.scale <= 8, "a scale outside 1 to 8");
  return 0;
}
