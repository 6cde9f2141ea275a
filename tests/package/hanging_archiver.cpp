// Called like the archiver ("a", "-t7z", switches, archive, folder): starts the archive, then
// hangs, as a stuck archiver would, until it is killed.
#include <chrono>
#include <fstream>
#include <string>
#include <thread>

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument.size() > 3 && argument.compare(argument.size() - 3, 3, ".7z") == 0) {
      std::ofstream archive(argument, std::ios::binary);
      archive << "7z half written";
      break;
    }
  }
  std::this_thread::sleep_for(std::chrono::minutes(5));
  return 0;
}
