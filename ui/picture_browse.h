#pragma once

#include "generate/control_ids.h"

namespace ui {

// What one picture's Browse button offers: the edit it reads and fills, the extension added
// to a name typed without one, and the filter (UTF-8, "description|pattern||").
struct PictureBrowse {
  int edit;
  const char* defaultExt;
  const char* filterUtf8;
};

inline constexpr PictureBrowse kBootLogoBrowse{generate::ids::kBootLogoEdit, "jpg",
                                               "LOGO文件(*.jpg)|*.jpg||"};
inline constexpr PictureBrowse kNoChannelBrowse{generate::ids::kSingleIpcEdit, "bmp",
                                                "未添加通道图片文件(*.bmp)|*.bmp||"};
inline constexpr PictureBrowse kIdleChannelBrowse{generate::ids::kIdleChannelEdit, "bmp",
                                                  "空闲通道图片文件(*.bmp)|*.bmp||"};
inline constexpr PictureBrowse kVersionBrowse{generate::ids::kVersionLogoEdit, "bmp",
                                              "版本信息图片文件(*.bmp)|*.bmp||"};

}  // namespace ui
