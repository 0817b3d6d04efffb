// ormi_registry_probe.exe ROOT SUB-KEY VALUE: prints QueryRegistryValue's
// answer (UTF-8) for the key SUB-KEY under ROOT ("HKLM" or "HKCU"), for the
// Wine tests of the registry reads.
#include <cstdio>
#include <string>

#include "platform/registry.h"
#include "platform/text.h"

int main(int argc, char** argv) {
  if (argc != 4) return 2;
  const auto root = std::string(argv[1]) == "HKCU" ? ormi::RegistryRoot::kCurrentUser
                                                   : ormi::RegistryRoot::kLocalMachine;
  const std::string text = ormi::Utf8FromUtf16(ormi::QueryRegistryValue(root, argv[2], argv[3]));
  std::fwrite(text.data(), 1, text.size(), stdout);
  return 0;
}
