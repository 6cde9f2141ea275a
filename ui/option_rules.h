#pragma once

#include <array>

#include "generate/control_ids.h"

namespace ui {

// Which inputs of the form an option's check box governs: its edit and, for the pictures, its
// Browse button (0 for none). Listed in the order the inputs are set.
struct OptionRule {
  int checkBox;
  int edit;
  int browse;
};

namespace ids = generate::ids;

inline constexpr std::array<OptionRule, 5> kOptionRules{{
    {ids::kModelCheck, ids::kModelEdit, 0},
    {ids::kBootLogoCheck, ids::kBootLogoEdit, ids::kBootLogoBrowse},
    {ids::kIdleChannelCheck, ids::kIdleChannelEdit, ids::kIdleChannelBrowse},
    {ids::kSingleIpcCheck, ids::kSingleIpcEdit, ids::kSingleIpcBrowse},
    {ids::kVersionLogoCheck, ids::kVersionLogoEdit, ids::kVersionLogoBrowse},
}};

// The option boxes the clear-all box locks while it is checked, in the order they are set.
inline constexpr std::array<int, 5> kBoxesLockedByClearAll{
    ids::kModelCheck, ids::kBootLogoCheck, ids::kIdleChannelCheck, ids::kSingleIpcCheck,
    ids::kVersionLogoCheck};

// The rule of a check box, or null when the box governs no input.
const OptionRule* FindOptionRule(int checkBox);

}  // namespace ui
