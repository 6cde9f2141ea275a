#include "image/image_writer.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "image/crc32.h"
#include "image/file_crc.h"
#include "image/image_header.h"
#include "image/message_box_hook.h"
#include "image/section_report.h"
#include "image/section_table.h"
#include "platform/raw_file.h"

namespace image {
namespace {

struct InputErrors {
  const char* open;
  const char* crc;
};

// In flag order, beside kSectionKinds. The lines are the established diagnostic texts,
// "kernal" included, which is why they are not made from the section labels.
constexpr std::array<InputErrors, kSectionCount> kInputErrors{{
    {"open kernel file error\n", "get kernal crc error\n"},
    {"open fs file error\n", "get fs crc error\n"},
    {"open uboot file error\n", "get uboot crc error\n"},
    {"open tgz file error\n", "get tgz crc error\n"},
    {"open oem file error\n", "get oem crc error\n"},
    {"open logo file error\n", "get LOGO crc error\n"},
}};
constexpr std::uint64_t kMaxField = 0xFFFFFFFFu;

struct Inputs {
  std::array<const char*, kSectionCount> paths{};
  std::array<platform::RawFile, kSectionCount> files;
  // What the header records of each section: its measured size and its checksum.
  std::array<std::uint32_t, kSectionCount> sizes{};
  std::array<std::uint32_t, kSectionCount> crcs{};
};

// The image's output stream; closed once, by Close() or on destruction.
class OutputStream {
 public:
  explicit OutputStream(const char* path)
      : file_(path == nullptr ? nullptr : std::fopen(path, "wb")) {}
  ~OutputStream() {
    if (file_ != nullptr) std::fclose(file_);
  }
  OutputStream(const OutputStream&) = delete;
  OutputStream& operator=(const OutputStream&) = delete;

  bool IsOpen() const { return file_ != nullptr; }
  bool Write(const void* data, std::size_t size) {
    return std::fwrite(data, 1, size, file_) == size;
  }
  // Buffered bytes reach the file only here, so a full disk may show up only now.
  bool Close() {
    std::FILE* file = file_;
    file_ = nullptr;
    const bool flushed = std::fflush(file) == 0 && std::ferror(file) == 0;
    return std::fclose(file) == 0 && flushed;
  }

 private:
  std::FILE* file_;
};

// Opens and measures every present input. Sizes are measured with 64-bit seeks so that an
// input, or the whole image, too large for the header's 32-bit fields is refused here,
// before the output exists.
bool open_inputs(std::uint32_t flags, Inputs& inputs) {
  std::uint64_t total = kHeaderSize;
  for (std::size_t i = 0; i < kSectionCount; ++i) {
    if (!section_present(flags, i)) continue;
    platform::RawFile& file = inputs.files[i];
    const char* path = inputs.paths[i];
    const std::int64_t size = path != nullptr && file.OpenForReading(path) ? file.SeekToEnd() : -1;
    if (size < 0) {
      std::printf("%s", kInputErrors[i].open);
      return false;
    }
    const auto length = static_cast<std::uint64_t>(size);
    if (length > kMaxField) {
      std::printf("%s file too large (%llu bytes)\n", kSectionKinds[i].label,
                  static_cast<unsigned long long>(length));
      return false;
    }
    inputs.sizes[i] = static_cast<std::uint32_t>(length);
    total += length;
  }
  if (total > kMaxField) {
    std::printf("firmware too large (%llu bytes)\n", static_cast<unsigned long long>(total));
    return false;
  }
  return true;
}

// Zero-filled, then the text up to and including its terminator, at most the whole field.
void copy_version(char (&field)[kVersionSize], const char* text) {
  std::memset(field, 0, sizeof field);
  if (text == nullptr) return;
  for (std::size_t i = 0; i < kVersionSize && text[i] != '\0'; ++i) field[i] = text[i];
}

void record_section(ImageHeader& header, std::size_t index, const SectionInfo& entry,
                    const char* kernelVersion, const char* rootfsVersion) {
  set_section_entry(header, index, entry);
  if (kSectionKinds[index].flag == SECTION_KERNEL) {
    copy_version(header.kernelInfo.version, kernelVersion);
  } else if (kSectionKinds[index].flag == SECTION_ROOTFS) {
    copy_version(header.fsInfo.version, rootfsVersion);
  }
}

// Fills and seals the header, checksumming each present input through its path.
bool build_header(const char* magic, std::uint32_t flags, Inputs& inputs,
                  const char* kernelVersion, const char* rootfsVersion, ImageHeader& header) {
  header = ImageHeader{};
  std::memcpy(header.magicNumber, magic, kMagicSize);
  header.file_size = kHeaderSize;
  header.type = flags;
  for (std::size_t i = 0; i < kSectionCount; ++i) {
    if (!section_present(flags, i)) continue;
    SectionInfo entry{header.file_size, inputs.sizes[i], 0};
    if (get_file_crc(inputs.paths[i], entry.crc) != 0) {
      std::printf("%s", kInputErrors[i].crc);
      return false;
    }
    inputs.crcs[i] = entry.crc;
    record_section(header, i, entry, kernelVersion, rootfsVersion);
    header.file_size += entry.size;
    print_section_info(kSectionKinds[i].label, entry.start, entry.size, entry.crc);
  }
  header.header_crc = 0;
  header.header_crc = get_header_crc(header);
  print_section_info("firmware", 0, header.file_size, header.header_crc);
  return true;
}

enum class CopyResult { Copied, Failed, Changed };

// Copies the section through the writer's own handle, counting and checksumming the bytes as
// they go out. The input was measured and checksummed earlier, through other opens: a file
// cut short, grown, rewritten or replaced in between no longer matches the header, and
// copying stops as soon as it runs past the measured size.
CopyResult copy_section(platform::RawFile& file, std::uint32_t size, std::uint32_t crc,
                        OutputStream& output) {
  if (!file.SeekToStart()) return CopyResult::Failed;
  unsigned char block[1024];
  std::uint32_t reg = kCrc32Start;
  std::uint32_t copied = 0;
  for (;;) {
    const int got = file.Read(block, sizeof block);
    if (got < 0) return CopyResult::Failed;
    if (got == 0) break;
    const auto length = static_cast<std::uint32_t>(got);
    if (length > size - copied) return CopyResult::Changed;
    reg = crc32_update(reg, block, length);
    copied += length;
    if (!output.Write(block, length)) return CopyResult::Failed;
  }
  file.Close();
  return copied == size && crc32_final(reg) == crc ? CopyResult::Copied : CopyResult::Changed;
}

bool copy_sections(std::uint32_t flags, Inputs& inputs, OutputStream& output) {
  for (std::size_t i = 0; i < kSectionCount; ++i) {
    if (!section_present(flags, i)) continue;
    const CopyResult result =
        copy_section(inputs.files[i], inputs.sizes[i], inputs.crcs[i], output);
    if (result == CopyResult::Changed) {
      std::printf("%s changed while the image was written\n", kSectionKinds[i].label);
    }
    if (result != CopyResult::Copied) return false;
  }
  return true;
}

}  // namespace

int write_firmware_image(const char* kernel, const char* rootfs, const char* uboot, const char* tgz,
                         const char* oem, const char* logo, const char* kernelVersion,
                         const char* rootfsVersion, const char* output, std::uint32_t flags) {
  return write_firmware_image_as(kMagicTuvek, kernel, rootfs, uboot, tgz, oem, logo, kernelVersion,
                                 rootfsVersion, output, flags);
}

int write_firmware_image_as(const char* magic, const char* kernel, const char* rootfs,
                            const char* uboot, const char* tgz, const char* oem, const char* logo,
                            const char* kernelVersion, const char* rootfsVersion,
                            const char* output, std::uint32_t flags) {
  Inputs inputs;
  inputs.paths = {kernel, rootfs, uboot, tgz, oem, logo};
  if (!open_inputs(flags, inputs)) return -1;

  OutputStream stream(output);
  if (!stream.IsOpen()) {
    // The box must not cost the caller the reason the output could not be made.
    const int reason = errno;
    show_message_box("open firmware file error");
    errno = reason;
    return -7;
  }
  ImageHeader header;
  if (!build_header(magic, flags, inputs, kernelVersion, rootfsVersion, header)) return -1;
  const HeaderBytes bytes = serialize_header(header);
  if (!stream.Write(bytes.data(), bytes.size())) return -1;
  if (!copy_sections(flags, inputs, stream)) return -1;
  return stream.Close() ? 0 : -1;
}

}  // namespace image
