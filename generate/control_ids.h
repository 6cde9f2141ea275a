#pragma once

// Identifiers of the main dialog's controls that the form logic reads and changes.
namespace generate::ids {

constexpr int kModelCheck = 1049;
constexpr int kModelEdit = 1013;
constexpr int kBootLogoCheck = 1045;
constexpr int kBootLogoEdit = 1073;
constexpr int kBootLogoBrowse = 1074;
constexpr int kSingleIpcCheck = 1046;
constexpr int kSingleIpcEdit = 1075;
constexpr int kSingleIpcBrowse = 1076;
constexpr int kIdleChannelCheck = 1047;
constexpr int kIdleChannelEdit = 1077;
constexpr int kIdleChannelBrowse = 1081;
constexpr int kVersionLogoCheck = 1048;
constexpr int kVersionLogoEdit = 1078;
constexpr int kVersionLogoBrowse = 1082;
constexpr int kClearAllCheck = 1044;
constexpr int kGenerateButton = 1024;

}  // namespace generate::ids
