// Called like the archiver ("a", "-t7z", switches, archive, folder): writes 11 bytes of junk
// where the archive belongs, as a failing archiver may, and ends with the exit code given in
// FAILING_ARCHIVER_EXIT (2, a fatal error, when it is not set).
#include <cstdlib>
#include <fstream>
#include <string>

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument.size() > 3 && argument.compare(argument.size() - 3, 3, ".7z") == 0) {
      std::ofstream archive(argument, std::ios::binary);
      archive << "7z? no, no.";
      break;
    }
  }
  const char* code = std::getenv("FAILING_ARCHIVER_EXIT");
  return code != nullptr ? std::atoi(code) : 2;
}
