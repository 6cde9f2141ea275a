// tarnwick-cli: looks inside firmware images, verifies them and takes them apart.
#include <CLI/CLI.hpp>

#include <string>
#include <vector>

#include "cli/cli_output.h"
#include "cli/commands.h"
#include "package/release_version.h"

int main(int argc, char** argv) {
  CLI::App app{"Looks inside Tarnwick firmware images, verifies them, extracts their sections and reports them.",
               cli::kProgramName};
  app.set_version_flag("--version", std::string(cli::kProgramName) + " " + package::kVersionText);
  app.require_subcommand(1);

  std::string infoImage;
  bool infoJson = false;
  CLI::App* info = app.add_subcommand("info", "Show every header field of an image, also of a damaged one.");
  info->add_option("IMAGE", infoImage, "The image file")->required();
  info->add_flag("--json", infoJson, "Print JSON instead of a table");

  std::vector<std::string> verifyImages;
  bool verifyJson = false;
  CLI::App* verify = app.add_subcommand(
      "verify", "Check images fully: the header, every section, the package and the logo.");
  verify->footer("Exit status: 0 when every image is OK, 1 when any failed, 2 for a usage error or "
                 "a file that cannot be read.");
  verify->add_option("IMAGE", verifyImages, "The image files")->required();
  verify->add_flag("--json", verifyJson, "Print JSON instead of text");

  cli::ExtractRequest extractRequest;
  CLI::App* extract =
      app.add_subcommand("extract", "Write each section and the header into a folder.");
  extract->footer("The tgz section becomes cust.7z, logo logo.jpg, the others <label>.bin; the "
                  "header goes into header.json. Existing files are kept unless --force is given.");
  extract->add_option("IMAGE", extractRequest.image, "The image file")->required();
  extract->add_option("-o,--output", extractRequest.folder, "The folder to write into")->required();
  extract->add_flag("--unpack", extractRequest.unpack, "Also unpack the package with 7-Zip");
  extract->add_flag("--force", extractRequest.force, "Replace existing files");

  std::vector<std::string> reportImages;
  std::string reportFolder;
  CLI::App* report = app.add_subcommand(
      "report", "Write one self-contained HTML page per image, and an index for several.");
  report->footer(
      "Each page shows the verdict of verify, the header and sections, the model name and "
      "clear-all, the boot logo in a 1280x720 frame and the bitmaps at their true sizes, with "
      "what breaks the limits. Pages are named after the images (<image>.html); index.html "
      "lists them when there are several. A page of the same name is replaced; the same image "
      "always gives the same page. Exit status: 0 when every page was written and every image "
      "is OK, 1 when any image failed verification (its page says why), 2 for a usage error, a "
      "file that cannot be read or a page that cannot be written.");
  report->add_option("IMAGE", reportImages, "The image files")->required();
  report->add_option("-o,--output", reportFolder, "The folder to write the pages into")->required();

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    if (error.get_exit_code() == static_cast<int>(CLI::ExitCodes::Success)) return app.exit(error);
    cli::PrintError("usage", std::string(error.what()) + " (see --help)");
    return cli::kExitError;
  }
  if (info->parsed()) return cli::RunInfo(infoImage, infoJson);
  if (verify->parsed()) return cli::RunVerify(verifyImages, verifyJson);
  if (report->parsed()) return cli::RunReport(reportImages, reportFolder);
  return cli::RunExtract(extractRequest);
}
