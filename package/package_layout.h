#pragma once

#include <string>

namespace package {

// Where everything lies in a package, as the recorder looks for it: one folder of two
// documents and three bitmaps, packed as one archive. Every side that writes, reads or
// names these files takes the names from here.
constexpr char kPackageFolderName[] = "cust";
constexpr char kArchiveName[] = "cust.7z";
constexpr char kCurrentConfigName[] = "currentconfig.xml";  // the longest name in the package
constexpr char kSpecificConfigName[] = "specific.xml";
constexpr char kIdleChannelName[] = "idle_channel.bmp";
constexpr char kSingleIpcName[] = "singleipc.bmp";
constexpr char kVersionLogoName[] = "versionlogo.bmp";
// The boot logo travels beside the package, in its own section, never inside the archive.
constexpr char kBootLogoName[] = "logo.jpg";

// The files the package folder can hold, documents first.
constexpr const char* kPackageFileNames[] = {kCurrentConfigName, kSpecificConfigName,
                                             kIdleChannelName, kSingleIpcName, kVersionLogoName};

// The archive entry of a package file: "cust/<name>", always with a slash, as entries are
// compared once read.
inline std::string PackageEntry(const std::string& name) {
  return std::string(kPackageFolderName) + "/" + name;
}

}  // namespace package
