// The options and the escaping forms are stated once, in their tables: the manual pages (English
// and Japanese) and the README must list the same ones, in the same order, and show the same
// usage line as --help.
#include "arguments.h"
#include "escape.h"
#include "exit_codes.h"
#include "path_text.h"
#include "tool_texts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace orvanta::scan {
namespace {

const std::string kSource = ORVANTA_SOURCE_DIR;

// A manual page, with the names of its sections in its language.
struct ManualPage {
  std::string path;
  std::string synopsis;
  std::string options;
  std::string escaping;
  std::string exitStatus;
};
const ManualPage kManualPages[] = {
    {kSource + "/packaging/man/orvanta-scan.1", "SYNOPSIS", "OPTIONS", "ESCAPING", "EXIT STATUS"},
    {kSource + "/packaging/man/ja/orvanta-scan.1", "書式", "オプション", "エスケープ", "終了ステータス"},
};
const std::string kToolReadme = kSource + "/tools/orvanta-scan/README.md";
const std::string kReadme = kSource + "/README.md";
const std::string kWindowsReadmes[] = {kSource + "/packaging/windows/readme-installer.txt",
                                        kSource + "/packaging/windows/readme-zip.txt"};

std::vector<std::string> Lines(const std::string& file) {
  std::ifstream in(file);
  EXPECT_TRUE(in) << file;
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Returns a roff line as it reads: a font macro's arguments joined (with blanks for .B and .I,
// without for the alternating ones), the escapes for dashes, backslashes, quotes and fonts resolved.
std::string RoffText(std::string_view line) {
  std::string joined(line);
  if (line.starts_with(".")) {
    const std::size_t blank = line.find(' ');
    const std::string_view macro = line.substr(0, blank);
    const bool alternating = macro.size() == 3;
    std::vector<std::string> words;
    std::string word;
    bool quoted = false, any = false;
    for (const char c : line.substr(blank == std::string_view::npos ? line.size() : blank)) {
      if (c == '"') {
        quoted = !quoted;
        any = true;
      } else if (c == ' ' && !quoted) {
        if (any) words.push_back(word);
        word.clear();
        any = false;
      } else {
        word += c;
        any = true;
      }
    }
    if (any) words.push_back(word);
    joined.clear();
    for (const std::string& w : words) joined += (alternating || joined.empty() ? "" : " ") + w;
  }
  std::string text;
  for (std::size_t i = 0; i < joined.size(); ++i) {
    if (joined[i] != '\\' || i + 1 == joined.size()) {
      text += joined[i];
    } else if (joined[i + 1] == '-') {
      text += '-', ++i;
    } else if (joined[i + 1] == 'e') {
      text += '\\', ++i;
    } else if (joined[i + 1] == 'f') {
      i += 2;  // a font change
    } else if (joined.compare(i + 1, 3, "(dq") == 0) {
      text += '"', i += 3;
    } else {
      text += joined[i];
    }
  }
  return text;
}

// Returns the terms of the manual page's items (.TP) in the section.
std::vector<std::string> ManualItems(const ManualPage& page, std::string_view section) {
  const std::vector<std::string> lines = Lines(page.path);
  std::vector<std::string> items;
  bool inside = false;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].starts_with(".SH ")) inside = lines[i] == ".SH " + std::string(section);
    if (inside && lines[i] == ".TP" && i + 1 < lines.size()) items.push_back(RoffText(lines[i + 1]));
  }
  return items;
}

// Returns the first cells of the table under the README's heading, without their code marks.
std::vector<std::string> ReadmeRows(const std::string& file, std::string_view heading) {
  std::vector<std::string> rows;
  bool inside = false;
  int row = 0;
  for (const std::string& line : Lines(file)) {
    if (line.starts_with("#")) inside = line == heading;
    if (!inside || !line.starts_with("|")) continue;
    if (row++ < 2) continue;  // the table's head and its rule
    std::string cell;
    for (const char c : line.substr(1, line.find('|', 1) - 1)) {
      if (c != '`') cell += c;
    }
    rows.push_back(cell.substr(cell.find_first_not_of(' '), cell.find_last_not_of(' ') - cell.find_first_not_of(' ') + 1));
  }
  return rows;
}

// Returns the first line of the README's shell examples that runs orvanta-scan.
std::string ReadmeUsage(const std::string& file) {
  for (const std::string& line : Lines(file)) {
    if (line.starts_with("orvanta-scan [")) return line;
  }
  return "";
}

std::string ManualSynopsis(const ManualPage& page) {
  std::string synopsis;
  bool inside = false;
  for (const std::string& line : Lines(page.path)) {
    if (line == ".br") break;
    if (inside) synopsis += (synopsis.empty() ? "" : " ") + RoffText(line);
    if (line == ".SH " + page.synopsis) inside = true;
  }
  return synopsis;
}

TEST(DocumentedOptions, ManualPageReadmeAndHelpListTheOptionTable) {
  std::vector<std::string> table;
  for (const OptionSpec& option : OptionTable()) table.push_back(OptionTerm(option));
  for (const ManualPage& page : kManualPages) EXPECT_EQ(ManualItems(page, page.options), table) << page.path;
  EXPECT_EQ(ReadmeRows(kToolReadme, "## Options"), table) << kToolReadme;
  const std::string help = HelpText();
  for (const std::string& term : table) {
    EXPECT_TRUE(help.find("  " + term + " ") != std::string::npos || help.find("  " + term + "\n") != std::string::npos)
        << term;
  }
}

TEST(DocumentedOptions, ManualPageReadmeAndHelpListTheEscapingForms) {
  std::vector<std::string> forms;
  for (const EscapeForm& form : EscapeForms()) forms.emplace_back(form.shown);
  // The manual pages and the README are every system's: they list the backslash's form too, which
  // the help leaves out where a backslash stands for itself.
  std::vector<std::string> documented = forms;
  if (BackslashSeparatesFolders()) documented.insert(documented.begin(), "\\\\");
  for (const ManualPage& page : kManualPages) EXPECT_EQ(ManualItems(page, page.escaping), documented) << page.path;
  EXPECT_EQ(ReadmeRows(kToolReadme, "## Escaping"), documented) << kToolReadme;
  const std::string help = HelpText();
  for (const std::string& form : forms) EXPECT_NE(help.find("  " + form + " "), std::string::npos) << form;
}

TEST(DocumentedOptions, ManualPagesReadmeAndHelpListTheExitStatuses) {
  std::vector<std::string> statuses;
  for (const ExitStatus& status : ExitStatuses()) statuses.push_back(std::to_string(status.status));
  for (const ManualPage& page : kManualPages) EXPECT_EQ(ManualItems(page, page.exitStatus), statuses) << page.path;
  EXPECT_EQ(ReadmeRows(kToolReadme, "## Exit status"), statuses) << kToolReadme;
  const std::string help = HelpText();
  for (const ExitStatus& status : ExitStatuses()) {
    EXPECT_NE(help.find("  " + std::to_string(status.status) + " "), std::string::npos) << status.status;
  }
}

TEST(DocumentedOptions, EveryUsageLineIsTheHelpsOwn) {
  const std::string usage(messages::kUsage);
  EXPECT_TRUE(HelpText().starts_with("Usage: " + usage + "\n"));
  for (const ManualPage& page : kManualPages) EXPECT_EQ(ManualSynopsis(page), usage) << page.path;
  EXPECT_EQ(ReadmeUsage(kToolReadme), usage) << kToolReadme;
  EXPECT_EQ(ReadmeUsage(kReadme), usage) << kReadme;
  // The Windows installer's and zip's readmes show it indented, in each of their languages.
  for (const std::string& readme : kWindowsReadmes) {
    int shown = 0;
    for (const std::string& line : Lines(readme)) {
      const std::string text = line.substr(std::min(line.find_first_not_of(' '), line.size()));
      if (!text.starts_with("orvanta-scan [")) continue;
      ++shown;
      EXPECT_EQ(text, usage) << readme;
    }
    EXPECT_EQ(shown, 2) << readme;
  }
}

}  // namespace
}  // namespace orvanta::scan
