// Stands in for 7-Zip beside a copy of tarnwick-cli. Every command goes to the real 7-Zip
// (named by DAMAGING_ARCHIVER_REAL), its output handed on; when it packed ("a", the archive
// the last but one argument), one byte in the middle of the archive's packed streams is then
// flipped, as a faulty archiver or disk may. The archive still lists.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#include "platform/process.h"
#include "platform/program_path.h"

namespace {

void HandOn(const std::string& path, std::FILE* to) {
  std::ifstream in(path, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::fwrite(text.data(), 1, text.size(), to);
  std::remove(path.c_str());
}

bool DamagePackedStreams(const std::string& archive) {
  std::fstream file(archive, std::ios::binary | std::ios::in | std::ios::out);
  unsigned char start[32];
  if (!file.read(reinterpret_cast<char*>(start), sizeof start)) return false;
  std::uint64_t packed = 0;  // the next header's offset: the packed streams lie before it
  for (int i = 7; i >= 0; --i) packed = (packed << 8) | start[12 + i];
  if (packed == 0) return false;
  const std::streamoff at = static_cast<std::streamoff>(32 + packed / 2);
  char byte = 0;
  file.seekg(at);
  file.get(byte);
  file.seekp(at);
  file.put(static_cast<char>(byte ^ 0x5A));
  return static_cast<bool>(file);
}

}  // namespace

int main(int argc, char** argv) {
#ifdef _WIN32
  // 7-Zip's output is handed on byte for byte, as the program reading it would get it.
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
#endif
  const char* real = std::getenv("DAMAGING_ARCHIVER_REAL");
  if (real == nullptr) return 2;
  platform::Command command;
  command.program = real;
  command.commandLine = std::string("\"") + real + "\"";
  for (int i = 1; i < argc; ++i) {
    command.arguments.push_back(argv[i]);
    command.commandLine += std::string(" \"") + argv[i] + "\"";
  }
  const std::string self = platform::ProgramPath();
  int exitCode = 2;
  if (platform::RunProgram(command, {self + ".out", self + ".err"}, 600000, &exitCode) !=
      platform::RunOutcome::Finished) {
    return 2;
  }
  HandOn(self + ".out", stdout);
  HandOn(self + ".err", stderr);
  if (exitCode == 0 && argc >= 4 && std::string(argv[1]) == "a" &&
      !DamagePackedStreams(argv[argc - 2])) {
    return 2;
  }
  return exitCode;
}
