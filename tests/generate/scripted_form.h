#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "generate/form_access.h"

namespace generate_test {

// Texts of the form and paths are written in UTF-8 here and used in the system code page;
// what the operator is shown is compared in UTF-8, as the form gets it.
std::string Native(const std::string& utf8);

// How a scripted form records what the operator would have seen, one line per event, so a
// whole run compares as one list and a failure prints readably.
std::string BoxEvent(const std::string& text, const std::optional<std::string>& caption);
std::string ErrorBoxEvent(const std::string& utf8Text);  // caption "ERROR"
std::string AppBoxEvent(const std::string& utf8Text);
std::string SaveDialogEvent(const std::string& filter, const std::string& initialName);
std::string EnableEvent(int id, bool enabled);

// A form whose controls are set by the test. Check boxes start unticked, every control
// enabled, every edit empty; the save dialog answers `savePath` (nothing: cancelled).
class ScriptedForm : public generate::FormAccess {
 public:
  void Tick(int checkId) { checked_[checkId] = true; }
  void Disable(int id) { enabled_[id] = false; }
  void Type(int editId, const std::string& text) { texts_[editId] = text; }
  // A text as typed on a system whose code page cannot hold all of it: `utf8` is what the
  // operator typed, `systemText` what the system code page made of it.
  void TypeBeyondCodePage(int editId, const std::string& utf8, const std::string& systemText) {
    texts_[editId] = systemText;
    utf8Texts_[editId] = utf8;
  }

  bool IsChecked(int id) override;
  bool IsEnabled(int id) override;
  std::string GetText(int id) override;
  std::string GetTextUtf8(int id) override;
  void SetEnabled(int id, bool enabled) override;
  void ShowMessage(const std::string& text, const std::optional<std::string>& caption) override;
  void ShowAppMessage(const std::string& text) override;
  std::optional<std::string> ChooseSaveFile(const std::string& filter,
                                            const std::string& initialName) override;

  std::optional<std::string> savePath;
  // Runs while the save dialog is open: between validation and the making of the package,
  // the moment another program could change the chosen files.
  std::function<void()> whileSaving;
  std::vector<std::string> events;

 private:
  std::map<int, bool> checked_;
  std::map<int, bool> enabled_;
  std::map<int, std::string> texts_;
  std::map<int, std::string> utf8Texts_;
};

}  // namespace generate_test
