// Called like the archiver ("a", "-t7z", archive, folder): starts the archive, then hangs,
// as a stuck archiver would, until it is killed.
#include <chrono>
#include <fstream>
#include <thread>

int main(int argc, char** argv) {
  if (argc > 3) {
    std::ofstream archive(argv[3], std::ios::binary);
    archive << "7z half written";
  }
  std::this_thread::sleep_for(std::chrono::minutes(5));
  return 0;
}
