// What the open dialog offers, in the system's form.
#include "viewer/win32/FileDialogs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "format/LogFormat.h"
#include "platform/win32/WideText.h"

namespace {

using platform::win32::Narrow;

// The filter's null-separated entries.
std::vector<std::string> Entries(const std::wstring& filter) {
  std::vector<std::string> entries;
  for (std::size_t from = 0; from < filter.size();) {
    const std::size_t end = filter.find(L'\0', from);
    entries.push_back(Narrow(filter.substr(from, end - from)));
    from = end + 1;
  }
  return entries;
}

TEST(LogFileFilter, OffersTheFourLogEndingsThenEveryFile) {
  const std::wstring filter = viewer::win32::FilterOf(viewer::OpenDialogForms());
  // The list's end: two nulls, the string's own the second.
  ASSERT_FALSE(filter.empty());
  EXPECT_EQ(filter.back(), L'\0');
  const std::vector<std::string> entries = Entries(filter);
  ASSERT_EQ(entries.size(), 4u);
  EXPECT_EQ(entries[1], "* Raw.bin;* Single.csv;* All.csv;* Clear All.txt");
  for (const std::uint8_t form : format::kLogForms) {
    EXPECT_NE(entries[0].find(std::string(format::ExtensionText(form))), std::string::npos) << entries[0];
  }
  EXPECT_EQ(entries[3], "*.*");
}

}  // namespace
