// Generate from the real dialog: validation messages, the save dialog, the finished image
// checked without the tool's own code, and the boxes of a failed write.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "generate/control_ids.h"
#include "platform/unique_name.h"
#include "tests/support/file_bytes.h"
#include "tests/support/stored_package.h"
#include "tests/ui/app_session.h"
#include "tests/ui/window_query.h"

namespace ui_driver {
namespace {

namespace ids = generate::ids;
using testing_support::Bytes;
using testing_support::ReadBytes;

// Controls of the system's message box and file dialogs.
constexpr int kBoxText = 0xFFFF;
constexpr int kBoxIcon = 0x440;
constexpr int kFileTypeCombo = 0x470;
constexpr int kFileNameBox = 0x47c;

struct BoxView {
  std::string caption;
  std::string text;
  bool hasIcon = false;
};

BoxView ReadBox(HWND box) {
  BoxView view;
  view.caption = WindowText(box);
  view.text = WindowText(GetDlgItem(box, kBoxText));
  LRESULT icon = 0;
  Send(GetDlgItem(box, kBoxIcon), STM_GETICON, 0, 0, &icon);
  view.hasIcon = icon != 0;
  return view;
}

// The next modal window of the dialog, once `previous` (if any) has gone.
HWND NextOwnedDialog(HWND owner, HWND previous) {
  if (previous != nullptr && !WaitUntil([&] { return IsWindow(previous) == FALSE; })) {
    return nullptr;
  }
  return WaitForOwnedDialog(owner);
}

void Confirm(HWND window) { PostMessageA(window, WM_COMMAND, IDOK, 0); }

HWND FileNameEdit(HWND fileDialog) {
  HWND box = GetDlgItem(fileDialog, kFileNameBox);
  HWND edit = FindDescendant(box, "Edit");
  return edit != nullptr ? edit : box;
}

// A run's working folder ("<14-digit stamp>-<suffix>") or the archive builder's own
// ("cust-<suffix>"), as they are named in the temporary directory.
bool IsWorkingFolderName(const std::string& name) {
  const auto alphanumeric = [](const std::string& text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
      return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    });
  };
  const std::size_t suffix = platform::kUniqueSuffixChars;
  if (name.size() == 15 + suffix && name[14] == '-' && alphanumeric(name.substr(15))) {
    return std::all_of(name.begin(), name.begin() + 14, [](char c) { return c >= '0' && c <= '9'; });
  }
  return name.size() == 5 + suffix && name.rfind("cust-", 0) == 0 && alphanumeric(name.substr(5));
}

// Names of the working folders in the temporary directory.
std::set<std::string> WorkingFolders() {
  char temp[MAX_PATH] = {};
  GetTempPathA(MAX_PATH, temp);
  std::set<std::string> names;
  WIN32_FIND_DATAA entry;
  HANDLE search = FindFirstFileA((std::string(temp) + "*").c_str(), &entry);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    if (IsWorkingFolderName(entry.cFileName)) names.insert(entry.cFileName);
  } while (FindNextFileA(search, &entry));
  FindClose(search);
  return names;
}

using GenerateTest = TarnwickWindowTest;

TEST_F(GenerateTest, WritesAnImageThatReadsBackAndLeavesTheArchiveBesideTheProgram) {
  Click(Item(ids::kModelCheck));
  SetText(Item(ids::kModelEdit), " NVR-1 ");
  Click(Item(ids::kBootLogoCheck));
  Click(Item(ids::kIdleChannelCheck));
  const std::set<std::string> foldersBefore = WorkingFolders();

  PostClick(Item(ids::kGenerateButton));
  HWND save = NextOwnedDialog(Dialog(), nullptr);
  ASSERT_NE(save, nullptr);
  EXPECT_EQ(WindowText(GetDlgItem(save, kFileTypeCombo)), " 固件(*.bin)");
  EXPECT_EQ(WindowText(FileNameEdit(save)), "firmware_oem-NVR-1.bin");
  const std::string output = app_.Folder() + "firmware_oem-NVR-1.bin";
  SetText(FileNameEdit(save), output);
  Confirm(save);

  HWND result = NextOwnedDialog(Dialog(), save);
  ASSERT_NE(result, nullptr);
  const BoxView view = ReadBox(result);
  EXPECT_EQ(view.text, "固件生成成功！");
  EXPECT_EQ(view.caption, "Tarnwick");
  EXPECT_TRUE(view.hasIcon);
  EXPECT_FALSE(IsWindowEnabled(Item(ids::kGenerateButton)));
  Confirm(result);
  ASSERT_TRUE(WaitUntil([&] { return IsWindow(result) == FALSE; }));
  ASSERT_TRUE(Sync(Dialog()));
  EXPECT_TRUE(OwnedDialogs(Dialog()).empty()) << "the image did not read back";
  EXPECT_TRUE(IsWindowEnabled(Item(ids::kGenerateButton)));

  const std::string archivePath = app_.Folder() + "cust.7z";
  ASSERT_TRUE(testing_support::FileExists(archivePath));
  const testing_support::ImageSections sections = testing_support::ReadImage(ReadBytes(output));
  EXPECT_EQ(sections.flags, 0x28u);
  EXPECT_EQ(sections.archive, ReadBytes(archivePath));
  EXPECT_EQ(sections.logo, ReadBytes(app_.PictureFolder() + "logo.jpg"));

  const auto unpacked = testing_support::UnpackArchive(sections.archive, app_.Folder() + "unpacked");
  ASSERT_EQ(unpacked.count("cust/idle_channel.bmp"), 1u);
  EXPECT_EQ(unpacked.at("cust/idle_channel.bmp"), ReadBytes(app_.PictureFolder() + "idle_channel.bmp"));
  std::set<std::string> names;
  for (const auto& file : unpacked) names.insert(file.first);
  EXPECT_EQ(names, (std::set<std::string>{"cust/currentconfig.xml", "cust/idle_channel.bmp",
                                          "cust/specific.xml"}));

  for (const std::string& folder : WorkingFolders()) {
    EXPECT_TRUE(foldersBefore.count(folder) == 1) << "working folder left behind: " << folder;
  }
}

// Typed as UTF-16, the name reaches the document as GBK and the offered file name as it was
// typed, also on a system whose code page has no Chinese.
TEST_F(GenerateTest, AChineseModelIsOfferedInTheFileNameAndStoredAsGbk) {
  Click(Item(ids::kModelCheck));
  SetText(Item(ids::kModelEdit), " 型号-1 ");

  PostClick(Item(ids::kGenerateButton));
  HWND save = NextOwnedDialog(Dialog(), nullptr);
  ASSERT_NE(save, nullptr);
  EXPECT_EQ(WindowText(FileNameEdit(save)), "firmware_oem-型号-1.bin");
  const std::string output = app_.Folder() + "model.bin";
  SetText(FileNameEdit(save), output);
  Confirm(save);

  HWND result = NextOwnedDialog(Dialog(), save);
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(ReadBox(result).text, "固件生成成功！");
  Confirm(result);
  ASSERT_TRUE(WaitUntil([&] { return IsWindow(result) == FALSE; }));
  ASSERT_TRUE(Sync(Dialog()));

  const auto unpacked = testing_support::UnpackArchive(
      testing_support::ReadImage(ReadBytes(output)).archive, app_.Folder() + "unpacked");
  ASSERT_EQ(unpacked.count("cust/specific.xml"), 1u);
  const Bytes& document = unpacked.at("cust/specific.xml");
  const std::string text(document.begin(), document.end());
  EXPECT_NE(text.find("DEVICETYPE=\"\xD0\xCD\xBA\xC5-1\""), std::string::npos) << text;
}

// The workflow's paths are narrow: a name the system code page cannot hold (Thai, in neither
// the Chinese nor the Western code page) is refused rather than written under another name.
TEST_F(GenerateTest, SaveDialogNameTheSystemCodePageCannotHoldIsRefused) {
  PostClick(Item(ids::kGenerateButton));
  HWND save = NextOwnedDialog(Dialog(), nullptr);
  ASSERT_NE(save, nullptr);
  SetText(FileNameEdit(save), app_.Folder() + "\xE0\xB8\x81.bin");
  Confirm(save);

  HWND box = NextOwnedDialog(Dialog(), save);
  ASSERT_NE(box, nullptr);
  const BoxView view = ReadBox(box);
  EXPECT_EQ(view.caption, "ERROR");
  EXPECT_EQ(view.text, "保存路径中有本系统无法表示的字符，请选择其他文件名或文件夹。");
  Confirm(box);
  ASSERT_TRUE(WaitUntil([&] { return IsWindow(box) == FALSE; }));
  ASSERT_TRUE(Sync(Dialog()));
  EXPECT_TRUE(OwnedDialogs(Dialog()).empty());
  EXPECT_FALSE(testing_support::FileExists(app_.Folder() + "cust.7z")) << "the run went on";
}

// The save dialog is the system's with no extension and no flags of the tool's own: a name
// typed without ".bin" is kept, and a file of that name is replaced without a question (which
// would come up over the save dialog in place of the result box).
TEST_F(GenerateTest, SaveDialogKeepsTheTypedNameAndReplacesAnExistingFileWithoutAsking) {
  const std::string output = app_.Folder() + "custom image";
  testing_support::WriteBytes(output, Bytes(5000, 0x5A));

  PostClick(Item(ids::kGenerateButton));
  HWND save = NextOwnedDialog(Dialog(), nullptr);
  ASSERT_NE(save, nullptr);
  EXPECT_EQ(WindowText(FileNameEdit(save)), "firmware_oem.bin");
  SetText(FileNameEdit(save), output);
  Confirm(save);

  HWND result = NextOwnedDialog(Dialog(), save);
  ASSERT_NE(result, nullptr) << "the save dialog did not close by itself";
  EXPECT_EQ(ReadBox(result).text, "固件生成成功！");
  Confirm(result);
  ASSERT_TRUE(WaitUntil([&] { return IsWindow(result) == FALSE; }));
  ASSERT_TRUE(Sync(Dialog()));
  EXPECT_TRUE(OwnedDialogs(Dialog()).empty()) << "the image did not read back";

  EXPECT_EQ(testing_support::ReadImage(ReadBytes(output)).flags, 0x08u);
  EXPECT_FALSE(testing_support::FileExists(output + ".bin"));
}

struct InvalidForm {
  const char* name;
  // Puts the form into its invalid state; gives the message expected.
  std::function<std::string(AppSession&)> arrange;
};

class ValidationMessageTest : public TarnwickWindowTest,
                              public ::testing::WithParamInterface<InvalidForm> {};

TEST_P(ValidationMessageTest, ShowsOneErrorBoxAndAsksForNoFile) {
  const std::string expected = GetParam().arrange(app_);
  PostClick(Item(ids::kGenerateButton));
  HWND box = NextOwnedDialog(Dialog(), nullptr);
  ASSERT_NE(box, nullptr);
  const BoxView view = ReadBox(box);
  EXPECT_EQ(view.caption, "ERROR");
  EXPECT_EQ(view.text, expected);
  EXPECT_FALSE(view.hasIcon);
  Confirm(box);
  ASSERT_TRUE(WaitUntil([&] { return IsWindow(box) == FALSE; }));
  ASSERT_TRUE(Sync(Dialog()));
  EXPECT_TRUE(OwnedDialogs(Dialog()).empty());
  EXPECT_FALSE(testing_support::FileExists(app_.Folder() + "cust.7z")) << "the run went on";
}

const char kUnholdablePath[] = "所选文件的路径中有本系统无法表示的字符，请选择其他文件。";
const char kMissingFile[] = "文件不存在，请重新选择有效文件!";

// A neighbour that "?" would match, were the system-code-page form of a name searched for.
void PutNeighbour(AppSession& app) {
  testing_support::WriteBytes(app.PictureFolder() + "idle1.bmp",
                              ReadBytes(app.PictureFolder() + "idle_channel.bmp"));
}

// Ticks the idle-channel picture and types `path` into its edit; gives `path`.
std::string TypeIdlePicture(AppSession& app, const std::string& path) {
  Click(app.Item(ids::kIdleChannelCheck));
  SetText(app.Item(ids::kIdleChannelEdit), path);
  return path;
}

INSTANTIATE_TEST_SUITE_P(
    Forms, ValidationMessageTest,
    ::testing::Values(
        InvalidForm{"BlankModel",
                    [](AppSession& app) {
                      Click(app.Item(ids::kModelCheck));
                      SetText(app.Item(ids::kModelEdit), "   ");
                      return "定制型号为空，请重新输入，或者不要选择定制型号!";
                    }},
        InvalidForm{"ModelGbkCannotHold",
                    [](AppSession& app) {
                      Click(app.Item(ids::kModelCheck));
                      SetText(app.Item(ids::kModelEdit), "NVR-\xE0\xB8\x81");
                      return std::string("定制型号中有GBK编码无法表示的字符，请重新输入!");
                    }},
        InvalidForm{"MissingIdleChannelPicture",
                    [](AppSession& app) {
                      const std::string missing = app.PictureFolder() + "gone.bmp";
                      Click(app.Item(ids::kIdleChannelCheck));
                      SetText(app.Item(ids::kIdleChannelEdit), missing);
                      return missing + "文件不存在，请重新选择有效文件!";
                    }},
        // "ß" is in the Western code page but not the Chinese one, where it becomes "?".
        InvalidForm{"TypedPathWithSharpSAndANeighbour",
                    [](AppSession& app) {
                      PutNeighbour(app);
                      const std::string path =
                          TypeIdlePicture(app, app.PictureFolder() + "idle\xC3\x9F.bmp");
                      return GetACP() == 936 ? std::string(kUnholdablePath) : path + kMissingFile;
                    }},
        // Thai is in neither code page.
        InvalidForm{"TypedPathBeyondTheCodePageWithANeighbour",
                    [](AppSession& app) {
                      PutNeighbour(app);
                      TypeIdlePicture(app, app.PictureFolder() + "idle\xE0\xB8\x81.bmp");
                      return std::string(kUnholdablePath);
                    }},
        InvalidForm{"TypedBootLogoBeyondTheCodePage",
                    [](AppSession& app) {
                      Click(app.Item(ids::kBootLogoCheck));
                      SetText(app.Item(ids::kBootLogoEdit),
                              app.PictureFolder() + "logo\xE0\xB8\x81.jpg");
                      return std::string(kUnholdablePath);
                    }},
        InvalidForm{"TypedQuestionMark",
                    [](AppSession& app) {
                      PutNeighbour(app);
                      return TypeIdlePicture(app, app.PictureFolder() + "idle?.bmp") + kMissingFile;
                    }},
        InvalidForm{"TypedStar",
                    [](AppSession& app) {
                      return TypeIdlePicture(app, app.PictureFolder() + "*.bmp") + kMissingFile;
                    }}),
    [](const ::testing::TestParamInfo<InvalidForm>& param) {
      return std::string(param.param.name);
    });

// A folder passes validation as an existing entry but cannot be copied into the package: the
// run ends with an ERROR box naming it, the button usable, and no image.
TEST_F(GenerateTest, APictureThatCannotBeCopiedEndsTheRunWithoutAnImage) {
  const std::string folder = app_.PictureFolder() + "not-a-picture.bmp";
  ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
  Click(Item(ids::kVersionLogoCheck));
  SetText(Item(ids::kVersionLogoEdit), folder);

  PostClick(Item(ids::kGenerateButton));
  HWND save = NextOwnedDialog(Dialog(), nullptr);
  ASSERT_NE(save, nullptr);
  const std::string output = app_.Folder() + "firmware_oem.bin";
  SetText(FileNameEdit(save), output);
  Confirm(save);

  HWND box = NextOwnedDialog(Dialog(), save);
  ASSERT_NE(box, nullptr);
  const BoxView view = ReadBox(box);
  EXPECT_EQ(view.caption, "ERROR");
  EXPECT_EQ(view.text, folder + "文件无法复制到定制包中，固件未生成，请检查该文件后重新生成!");
  EXPECT_FALSE(view.hasIcon);
  Confirm(box);
  ASSERT_TRUE(WaitUntil([&] { return IsWindow(box) == FALSE; }));
  ASSERT_TRUE(Sync(Dialog()));
  EXPECT_TRUE(OwnedDialogs(Dialog()).empty());
  EXPECT_TRUE(IsWindowEnabled(Item(ids::kGenerateButton)));
  EXPECT_FALSE(testing_support::FileExists(output));
  EXPECT_FALSE(testing_support::FileExists(app_.Folder() + "cust.7z"));
}

// Another program holding the output open without sharing keeps the writer from creating it.
class HeldOpen {
 public:
  explicit HeldOpen(const std::string& path)
      : handle_(CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr)) {}
  ~HeldOpen() {
    if (IsHeld()) CloseHandle(handle_);
  }
  HeldOpen(const HeldOpen&) = delete;
  HeldOpen& operator=(const HeldOpen&) = delete;
  bool IsHeld() const { return handle_ != INVALID_HANDLE_VALUE; }

 private:
  HANDLE handle_;
};

TEST_F(GenerateTest, AnOutputThatCannotBeWrittenIsReportedInTheApplicationsBoxes) {
  const std::string output = app_.Folder() + "held.bin";
  const HeldOpen held(output);
  ASSERT_TRUE(held.IsHeld());

  PostClick(Item(ids::kGenerateButton));
  HWND save = NextOwnedDialog(Dialog(), nullptr);
  ASSERT_NE(save, nullptr);
  SetText(FileNameEdit(save), output);
  Confirm(save);

  struct Expected {
    std::string caption;
    std::string textStart;
    bool hasIcon;
  };
  const Expected boxes[] = {
      {"Tarnwick", "open firmware file error", true},
      {"Tarnwick", "固件生成失败！", true},
      {"Tarnwick", "check firmware " + output + " fail(", false},
  };
  HWND previous = save;
  for (const Expected& expected : boxes) {
    SCOPED_TRACE(expected.textStart);
    HWND box = NextOwnedDialog(Dialog(), previous);
    ASSERT_NE(box, nullptr);
    const BoxView view = ReadBox(box);
    EXPECT_EQ(view.caption, expected.caption);
    EXPECT_EQ(view.text.substr(0, expected.textStart.size()), expected.textStart);
    EXPECT_EQ(view.hasIcon, expected.hasIcon);
    Confirm(box);
    previous = box;
  }
  ASSERT_TRUE(WaitUntil([&] { return IsWindow(previous) == FALSE; }));
  ASSERT_TRUE(Sync(Dialog()));
  EXPECT_TRUE(OwnedDialogs(Dialog()).empty());
}

}  // namespace
}  // namespace ui_driver
