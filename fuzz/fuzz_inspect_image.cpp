// Feeds arbitrary bytes, stored as an image file, to verify's inspector: header, sections,
// package and logo. No archiver runs here: the stand-in reads the copied tgz section as a
// 7-Zip listing up to its first zero byte and takes the rest as every document's text.
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "inspect/archive_reader.h"
#include "inspect/header_checks.h"
#include "inspect/verify_image.h"
#include "package/path_helpers.h"

namespace {

std::string work_folder;
std::string image_path;
std::string scratch_folder;

void require(bool condition) {
  if (!condition) __builtin_trap();
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class ListingReader : public inspect::ArchiveReader {
 public:
  inspect::ArchiveListing List(const std::string& archive) override {
    const std::string bytes = read_file(archive);
    const std::size_t zero = bytes.find('\0');
    inspect::ArchiveListing listing;
    if (zero == std::string::npos) {
      listing.status = inspect::ArchiveListing::Status::NotAnArchive;
      return listing;
    }
    listing.status = inspect::ArchiveListing::Status::Listed;
    listing.entries = inspect::ParseListing(bytes.substr(0, zero));
    document_ = bytes.substr(zero + 1);
    return listing;
  }
  bool ReadEntry(const std::string&, const std::string&, std::string& bytes, std::string&) override {
    bytes = document_;
    return true;
  }
  inspect::ArchiveTest Test(const std::string&, const std::vector<inspect::ArchiveEntry>&) override {
    inspect::ArchiveTest test;
    test.status = inspect::ArchiveTest::Status::Passed;
    return test;
  }
  bool Unpack(const std::string&, const std::string&, std::string&) override { return false; }

 private:
  std::string document_;
};

void remove_work_folder() { package::DeleteFolderTree(work_folder); }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern =
      std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/fuzz_inspect_image-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) std::abort();
  work_folder = pattern;
  image_path = work_folder + "/image.bin";
  scratch_folder = work_folder + "/scratch";
  if (mkdir(scratch_folder.c_str(), 0700) != 0) std::abort();
  std::atexit(remove_work_folder);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::FILE* file = std::fopen(image_path.c_str(), "wb");
  if (file == nullptr) std::abort();
  if (std::fwrite(data, 1, size, file) != size || std::fclose(file) != 0) std::abort();

  ListingReader reader;
  const inspect::Verification result = inspect::VerifyImage(image_path, reader, scratch_folder);
  require(result.complete);
  require(result.view.length == size);
  // Nothing passes that the header checks alone would fail.
  if (result.Ok()) require(inspect::CheckHeader(result.view).empty());
  for (const inspect::SectionView& section : result.view.PresentSections()) {
    require(result.crcTaken[section.index] == (section.End() <= size));
  }
  return 0;
}
