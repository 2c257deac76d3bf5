#include "shell/command_table.h"

#include <iterator>

namespace recitara {
namespace {

constexpr CommandInfo kCommands[] = {
    {111, CommandOwner::Recording, ActsWhen::Always},
    {115, CommandOwner::Shell, ActsWhen::Voice2SelectionChanged},
    {501, CommandOwner::TextList, ActsWhen::Always},
    {503, CommandOwner::TextList, ActsWhen::TextListNotEmpty},
    {504, CommandOwner::AudioList, ActsWhen::Always},
    {505, CommandOwner::TextList, ActsWhen::Always},
    {506, CommandOwner::Shell, ActsWhen::Always},
    {507, CommandOwner::Shell, ActsWhen::Always},
    {508, CommandOwner::Lists, ActsWhen::FocusedListNotEmpty},
    {509, CommandOwner::Lists, ActsWhen::FocusedListNotEmpty},
    {510, CommandOwner::Shell, ActsWhen::Always},
    {511, CommandOwner::TextList, ActsWhen::ListFocused},
    {512, CommandOwner::Recording, ActsWhen::Always},
    {513, CommandOwner::Recording, ActsWhen::Always},
    {514, CommandOwner::AudioList, ActsWhen::AudioListFocused},
    {521, CommandOwner::AudioList, ActsWhen::AudioListFocusedNotEmpty},
    {522, CommandOwner::AudioList, ActsWhen::Playing},
    {523, CommandOwner::AudioList, ActsWhen::Playing},
    {524, CommandOwner::AudioList, ActsWhen::Playing},
    {525, CommandOwner::AudioList, ActsWhen::Playing},
    {526, CommandOwner::AudioList, ActsWhen::Playing},
    {527, CommandOwner::AudioList, ActsWhen::Playing},
    {528, CommandOwner::AudioList, ActsWhen::Playing},
    {529, CommandOwner::AudioList, ActsWhen::Playing},
    {531, CommandOwner::AudioList, ActsWhen::AudioListFocusedNotEmpty},
    {532, CommandOwner::AudioList, ActsWhen::AudioListFocused},
    {541, CommandOwner::Preview, ActsWhen::NoPreviewRunning},
    {542, CommandOwner::Preview, ActsWhen::NoPreviewRunning},
    {551, CommandOwner::Shell, ActsWhen::Always},
    {552, CommandOwner::Shell, ActsWhen::Always},
    {561, CommandOwner::Help, ActsWhen::Always},
    {562, CommandOwner::Help, ActsWhen::Always},
    {563, CommandOwner::Help, ActsWhen::Always},
    {564, CommandOwner::Help, ActsWhen::Always},
    {565, CommandOwner::Help, ActsWhen::Always},
    {566, CommandOwner::Help, ActsWhen::Always},
    {567, CommandOwner::Help, ActsWhen::Always},
    {568, CommandOwner::Help, ActsWhen::Always},
    {571, CommandOwner::Shell, ActsWhen::ListFocused},
};

constexpr int kCbnSelChange = 1;

}  // namespace

const CommandInfo* FindCommand(std::uint16_t id) {
  for (const CommandInfo& c : kCommands) {
    if (c.id == id) return &c;
  }
  return nullptr;
}

bool CommandActs(const CommandInfo& command, const CommandContext& ctx) {
  const bool listFocused = ctx.focus != FocusedList::None;
  const int focusedCount = ctx.focus == FocusedList::TextList    ? ctx.textListCount
                           : ctx.focus == FocusedList::AudioList ? ctx.audioListCount
                                                                 : 0;
  switch (command.actsWhen) {
    case ActsWhen::Always: return true;
    case ActsWhen::TextListNotEmpty: return ctx.textListCount > 0;
    case ActsWhen::AudioListFocused: return ctx.focus == FocusedList::AudioList;
    case ActsWhen::FocusedListNotEmpty: return listFocused && focusedCount > 0;
    case ActsWhen::ListFocused: return listFocused;
    case ActsWhen::AudioListFocusedNotEmpty:
      return ctx.focus == FocusedList::AudioList && ctx.audioListCount > 0;
    case ActsWhen::Playing: return ctx.playing;
    case ActsWhen::NoPreviewRunning: return !ctx.previewBusy;
    case ActsWhen::Voice2SelectionChanged: return ctx.notifyCode == kCbnSelChange;
  }
  return false;
}

int SeekStepMs(std::uint16_t id) {
  switch (id) {
    case 523: return -10000;
    case 524: return -60000;
    case 525: return -300000;
    case 526: return 10000;
    case 527: return 60000;
    case 528: return 300000;
    default: return 0;
  }
}

}  // namespace recitara
