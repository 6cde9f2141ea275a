#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <thread>

// test_child exit N        -> exits with N
// test_child sleep MS      -> sleeps MS milliseconds, then exits 0
// test_child touch PATH    -> creates PATH (shows that arguments arrive unchanged)
int main(int argc, char** argv) {
  if (argc < 3) return 100;
  if (std::strcmp(argv[1], "exit") == 0) return std::atoi(argv[2]);
  if (std::strcmp(argv[1], "sleep") == 0) {
    std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(argv[2])));
    return 0;
  }
  if (std::strcmp(argv[1], "touch") == 0) {
    std::ofstream(argv[2]) << "touched";
    return 0;
  }
  return 101;
}
