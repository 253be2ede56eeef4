// The command table both viewer faces build their menus and keys from.
#include "viewer/common/ViewerCommands.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The menus as Windows writes them (label, tab, key), in order, with the
// separators: what both faces showed before they shared the table.
TEST(ViewerCommands, TheMenusHoldTheirCommandsInOrderWithTheirKeys) {
  // The File menu is gathered twice, once with each wording, because its last command differs
  // between them. The View menu is gathered with the first wording alone.
  std::vector<std::string> file, view, fileOnWindows;
  for (const viewer::ViewerCommand& command : viewer::Commands()) {
    auto& menu = command.Place == viewer::Menu::File ? file : view;
    // The separator goes in ahead of the command that carries the flag. A bare "-" cannot pass for
    // a command, whose entry always has a "|" in it, as in "Zoom &Out|-".
    if (command.SeparatorBefore) menu.push_back("-");
    const viewer::CommandWords& words = viewer::WordsOn(command, false);
    menu.push_back(std::string(words.Label) + "|" + viewer::KeyText(words.Chord));
    if (command.Place == viewer::Menu::File) {
      if (command.SeparatorBefore) fileOnWindows.push_back("-");
      const viewer::CommandWords& windows = viewer::WordsOn(command, true);
      fileOnWindows.push_back(std::string(windows.Label) + "|" + viewer::KeyText(windows.Chord));
    }
  }
  EXPECT_EQ(file, (std::vector<std::string>{"&Open...|Ctrl+O", "&Export View as PNG...|Ctrl+E", "-", "&Quit|Ctrl+Q"}));
  // With the Windows wording the last command has no key, so KeyText must give empty text and the
  // entry ends at the bar.
  EXPECT_EQ(fileOnWindows,
            (std::vector<std::string>{"&Open...|Ctrl+O", "&Export View as PNG...|Ctrl+E", "-", "E&xit|"}));
  EXPECT_EQ(view, (std::vector<std::string>{"Show &All|F", "Zoom &In|+", "Zoom &Out|-",
                                            "Zoom In &Vertically|Ctrl+Shift+Up", "Zoom Out V&ertically|Ctrl+Shift+Down",
                                            "-", "Overlaid &Traces|O", "-", "Values in Vo&lts|V",
                                            "Cloc&k Time Axis|T", "-", "&Place Marker A|A", "Place &Marker B|B",
                                            "Move Marker Le&ft|Ctrl+Left", "Move Marker Ri&ght|Ctrl+Right",
                                            "Clea&r Markers|C", "Mea&surements|M"}));
}

// A View command does what its key does on the plot; its zoom is the plot's.
TEST(ViewerCommands, ViewCommandsPressTheirKeysOnThePlot) {
  for (const viewer::ViewerCommand& command : viewer::Commands()) {
    SCOPED_TRACE(command.Name);
    if (command.Place == viewer::Menu::File) {
      // A File command must carry no plot action. The loop then moves on, since the checks below
      // need one.
      EXPECT_FALSE(command.PlotAction);
      EXPECT_EQ(command.Scope, viewer::KeyScope::Window);
      continue;
    }
    EXPECT_EQ(command.Scope, viewer::KeyScope::Plot);
    // Fatal, so that the comparison below never runs on a missing action.
    ASSERT_TRUE(command.PlotAction);
    EXPECT_EQ(viewer::PlotKeyOf(command.Words.Chord.Pressed), command.PlotAction);
    // The modifiers are held apart from the action, so they are compared on their own:
    // Ctrl+Shift+Up must set both, Ctrl+Left only Control.
    EXPECT_EQ(command.PlotModifiers.Shift, command.Words.Chord.Shift);
    EXPECT_EQ(command.PlotModifiers.Control, command.Words.Chord.Control);
  }
}

TEST(ViewerCommands, TheOpenDialogOffersTheFourLogEndingsThenEveryFile) {
  const std::vector<viewer::DialogForm> forms = viewer::OpenDialogForms();
  // Fatal, because both entries are indexed below.
  ASSERT_EQ(forms.size(), 2u);
  EXPECT_EQ(forms[0].Name, "Log files");
  // Each ending starts with a space, which is part of what is compared, and the order counts too.
  EXPECT_EQ(forms[0].Endings, (std::vector<std::string>{" Raw.bin", " Single.csv", " All.csv", " Clear All.txt"}));
  EXPECT_EQ(forms[1].Name, "All files");
  EXPECT_TRUE(forms[1].Endings.empty());
}

TEST(WithExportEnding, AddsTheEndingOnlyWhereItIsMissing) {
  const struct {
    const char* Given;
    const char* Written;
  } cases[] = {
      {"C:\\views\\view", "C:\\views\\view.png"},
      {"C:\\views\\view.png", "C:\\views\\view.png"},
      {"C:\\views\\VIEW.PNG", "C:\\views\\VIEW.PNG"},
      {"C:\\views\\view.png.bak", "C:\\views\\view.png.bak.png"},
      {"C:\\views\\view.jpg", "C:\\views\\view.jpg.png"},
      {"C:\\views\\apng", "C:\\views\\apng.png"},
  };
  for (const auto& c : cases) EXPECT_EQ(viewer::WithExportEnding(c.Given), c.Written) << c.Given;
}

}  // namespace
