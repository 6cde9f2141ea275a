#pragma once

#include <string>

namespace image_testing {

// Sends everything the process prints on standard output to `file` until Finish(), which
// gives the text back. The file is read in text mode, so lines end in "\n" on both systems.
class StdoutCapture {
 public:
  explicit StdoutCapture(std::string file);
  ~StdoutCapture();
  StdoutCapture(const StdoutCapture&) = delete;
  StdoutCapture& operator=(const StdoutCapture&) = delete;

  std::string Finish();

 private:
  void Stop();

  std::string file_;
  int saved_ = -1;
};

// The descriptor number the C run time would give the next file it opens. A call that leaves
// a file open moves it, on both systems, since both hand out the lowest free number.
int NextFreeDescriptor(const std::string& anyExistingFile);

}  // namespace image_testing
