#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>

#ifdef _WIN32
#include <windows.h>
#else
#include <signal.h>
#include <spawn.h>
#include <unistd.h>
extern char** environ;
#endif

// test_child exit N             -> exits with N
// test_child sleep MS           -> sleeps MS milliseconds, then exits 0
// test_child touch PATH         -> creates PATH (shows that arguments arrive unchanged)
// test_child say TEXT           -> writes "out:TEXT" to standard output, "err:TEXT" to error
// test_child family PATH        -> starts "test_child grandchild PATH", then sleeps for long
// test_child grandchild PATH    -> writes its process id to PATH, then sleeps for long
// test_child gone PID MS        -> exits 0 once process PID has ended; after MS milliseconds
//                                  kills it and exits 1
// The process calls are the plain ones of each system, so that a grandchild is started the
// way an archiver would start its own helpers.
namespace {

constexpr auto kLong = std::chrono::minutes(10);

#ifdef _WIN32
unsigned long OwnId() { return GetCurrentProcessId(); }

bool StartChild(const char* self, const char* argument, const char* path) {
  std::string line = std::string("\"") + self + "\" " + argument + " \"" + path + "\"";
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessA(self, line.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr,
                      nullptr, &startup, &process)) {
    return false;
  }
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return true;
}

// True once the process has ended (or never existed); `kill` ends it first.
bool Ended(unsigned long id, bool kill) {
  HANDLE process = OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, id);
  if (process == nullptr) return true;
  if (kill) TerminateProcess(process, 1);
  const bool ended = WaitForSingleObject(process, 0) == WAIT_OBJECT_0;
  CloseHandle(process);
  return ended;
}
#else
unsigned long OwnId() { return static_cast<unsigned long>(getpid()); }

bool StartChild(const char* self, const char* argument, const char* path) {
  char* argv[] = {const_cast<char*>(self), const_cast<char*>(argument), const_cast<char*>(path),
                  nullptr};
  pid_t child = 0;
  return posix_spawn(&child, self, nullptr, nullptr, argv, environ) == 0;
}

// A killed process that nobody has reaped yet stays a zombie: it has ended all the same.
bool Ended(unsigned long id, bool kill) {
  const auto pid = static_cast<pid_t>(id);
  if (kill) ::kill(pid, SIGKILL);
  if (::kill(pid, 0) != 0) return true;
  std::ifstream stat("/proc/" + std::to_string(id) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  const std::size_t close = text.rfind(')');
  return close != std::string::npos && text.compare(close, 3, ") Z") == 0;
}
#endif

int Family(const char* self, const char* path) {
  if (!StartChild(self, "grandchild", path)) return 102;
  std::this_thread::sleep_for(kLong);
  return 0;
}

int Grandchild(const char* path) {
  // Written aside and renamed, so that a reader never sees half a number.
  const std::string aside = std::string(path) + ".part";
  std::ofstream(aside) << OwnId();
  if (std::rename(aside.c_str(), path) != 0) return 103;
  std::this_thread::sleep_for(kLong);
  return 0;
}

int Gone(unsigned long id, int ms) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < deadline) {
    if (Ended(id, false)) return 0;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  Ended(id, true);
  return 1;
}

}  // namespace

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
  if (std::strcmp(argv[1], "say") == 0) {
    std::fputs((std::string("out:") + argv[2]).c_str(), stdout);
    std::fputs((std::string("err:") + argv[2]).c_str(), stderr);
    return 0;
  }
  if (std::strcmp(argv[1], "family") == 0) return Family(argv[0], argv[2]);
  if (std::strcmp(argv[1], "grandchild") == 0) return Grandchild(argv[2]);
  if (std::strcmp(argv[1], "gone") == 0 && argc > 3) {
    return Gone(std::strtoul(argv[2], nullptr, 10), std::atoi(argv[3]));
  }
  return 101;
}
