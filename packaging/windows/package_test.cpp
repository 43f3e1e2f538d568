// Checks an installed Windows package from inside the system: its files, the Start-menu shortcut,
// the "Open with" entries, the window started by the registered command, and the product's entry.
// Run by msi_test.sh between an install and its uninstall; the environment tells what to expect:
//   ORVANTA_PACKAGE_SCOPE    "user" or "machine"
//   ORVANTA_PACKAGE_FILES    the built files the package carries, separated by ';'
//   ORVANTA_PACKAGE_ICON     the icon the package carries
//   ORVANTA_PACKAGE_VERSION  the package's version
//   ORVANTA_PACKAGE_KEPT     TYPE=PROGID: a type whose default program was there before
//   ORVANTA_PACKAGE_WORK     a folder outside the prefix for the sample file
//   ORVANTA_PACKAGE_MSI      the package itself, for the install with its full interface
#include <orvanta/test/win32_process.h>

#include <gtest/gtest.h>

#include <msi.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <sstream>
#include <thread>

using namespace orvanta::test;
namespace fs = std::filesystem;

namespace {

std::wstring Env(const wchar_t* name) {
  std::wstring value(32767, L'\0');
  value.resize(GetEnvironmentVariableW(name, value.data(), static_cast<DWORD>(value.size())));
  return value;
}

// UTF-8 for the failure messages.
std::string Utf8(std::wstring_view text) {
  const int length = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr,
                                         nullptr);
  std::string narrow(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), narrow.data(), length, nullptr, nullptr);
  return narrow;
}
std::string Utf8(std::u16string_view text) { return Utf8({reinterpret_cast<const wchar_t*>(text.data()), text.size()}); }

bool PerMachine() { return Env(L"ORVANTA_PACKAGE_SCOPE") == L"machine"; }

std::wstring KnownFolder(REFKNOWNFOLDERID id) {
  wchar_t* path = nullptr;
  std::wstring result;
  if (SUCCEEDED(SHGetKnownFolderPath(id, 0, nullptr, &path))) result = path;
  CoTaskMemFree(path);
  return result;
}

// Where the package says the programs go: the programs folder of the user, or of all users.
std::wstring InstallFolder() {
  return PerMachine() ? KnownFolder(FOLDERID_ProgramFiles) + L"\\Orvanta"
                      : KnownFolder(FOLDERID_LocalAppData) + L"\\Programs\\Orvanta";
}
std::wstring WindowProgram() { return InstallFolder() + L"\\orvanta.exe"; }
std::wstring Command() { return L"\"" + WindowProgram() + L"\" \"%1\""; }

// The class root the scope writes to, and the one it must leave alone.
HKEY OwnRoot() { return PerMachine() ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER; }
HKEY OtherRoot() { return PerMachine() ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE; }

std::optional<std::wstring> RegistryText(HKEY root, const std::wstring& key, const std::wstring& name) {
  DWORD bytes = 0;
  const wchar_t* value = name.empty() ? nullptr : name.c_str();
  if (RegGetValueW(root, key.c_str(), value, RRF_RT_REG_SZ, nullptr, nullptr, &bytes) != ERROR_SUCCESS) {
    return std::nullopt;
  }
  std::wstring text(bytes / sizeof(wchar_t), L'\0');
  if (RegGetValueW(root, key.c_str(), value, RRF_RT_REG_SZ, nullptr, text.data(), &bytes) != ERROR_SUCCESS) {
    return std::nullopt;
  }
  text.resize(wcslen(text.c_str()));
  return text;
}

std::string Bytes(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

std::vector<std::wstring> Split(const std::wstring& list) {
  std::vector<std::wstring> parts;
  std::wstringstream stream(list);
  for (std::wstring part; std::getline(stream, part, L';');) {
    if (!part.empty()) parts.push_back(part);
  }
  return parts;
}

TEST(PackageFiles, AreTheBuiltFilesInTheProgramsFolderOfTheScope) {
  const std::vector<std::wstring> built = Split(Env(L"ORVANTA_PACKAGE_FILES"));
  ASSERT_FALSE(built.empty());
  std::set<std::wstring> expected;
  for (const std::wstring& source : built) {
    const fs::path name = fs::path(source).filename();
    expected.insert(name.wstring());
    const fs::path installed = fs::path(InstallFolder()) / name;
    ASSERT_TRUE(fs::exists(installed)) << Utf8(installed.wstring());
    ASSERT_FALSE(Bytes(source).empty()) << Utf8(std::wstring_view(source));
    EXPECT_TRUE(Bytes(installed) == Bytes(source)) << Utf8(installed.wstring()) << " differs from " << Utf8(std::wstring_view(source));
  }
  std::set<std::wstring> found;
  for (const fs::directory_entry& entry : fs::directory_iterator(InstallFolder())) {
    found.insert(entry.path().filename().wstring());
  }
  EXPECT_EQ(found, expected);
}

struct ComInit {
  ComInit() { CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED); }
  ~ComInit() { CoUninitialize(); }
};

TEST(PackageShortcut, StartMenuShortcutPointsToTheWindowProgramWithItsIcon) {
  const ComInit com;
  const std::wstring link =
      KnownFolder(PerMachine() ? FOLDERID_CommonPrograms : FOLDERID_Programs) + L"\\Orvanta.lnk";
  IShellLinkW* shortcut = nullptr;
  ASSERT_TRUE(SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                         reinterpret_cast<void**>(&shortcut))));
  IPersistFile* file = nullptr;
  ASSERT_TRUE(SUCCEEDED(shortcut->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file))));
  const HRESULT loaded = file->Load(link.c_str(), STGM_READ);
  file->Release();
  if (FAILED(loaded)) shortcut->Release();
  ASSERT_TRUE(SUCCEEDED(loaded)) << "no shortcut " << Utf8(std::wstring_view(link));

  wchar_t target[MAX_PATH] = {};
  wchar_t folder[MAX_PATH] = {};
  wchar_t icon[MAX_PATH] = {};
  int icon_index = -1;
  shortcut->GetPath(target, MAX_PATH, nullptr, SLGP_RAWPATH);
  shortcut->GetWorkingDirectory(folder, MAX_PATH);
  shortcut->GetIconLocation(icon, MAX_PATH, &icon_index);
  wchar_t description[INFOTIPSIZE] = {};
  shortcut->GetDescription(description, INFOTIPSIZE);
  shortcut->Release();
  EXPECT_EQ(std::wstring(description), L".ai ファイルや .eps ファイルを書き出したソフトのバージョンを表示します");
  EXPECT_EQ(lstrcmpiW(target, WindowProgram().c_str()), 0) << Utf8(std::wstring_view(target));
  EXPECT_EQ(lstrcmpiW(folder, (InstallFolder() + L"\\").c_str()), 0) << Utf8(std::wstring_view(folder));
  EXPECT_EQ(icon_index, 0);
  const std::string expected_icon = Bytes(Env(L"ORVANTA_PACKAGE_ICON"));
  ASSERT_FALSE(expected_icon.empty());
  EXPECT_TRUE(Bytes(icon) == expected_icon) << "icon " << Utf8(std::wstring_view(icon));
}

struct RegistryCase {
  const char* name;
  std::wstring key;
  std::wstring valueName;
  std::wstring (*expected)();
};

void PrintTo(const RegistryCase& c, std::ostream* os) { *os << c.name; }

class PackageRegistry : public testing::TestWithParam<RegistryCase> {};

TEST_P(PackageRegistry, ValueIsInTheClassRootOfTheScopeOnly) {
  const RegistryCase& c = GetParam();
  const std::wstring key = L"Software\\Classes\\" + c.key;
  EXPECT_EQ(RegistryText(OwnRoot(), key, c.valueName), c.expected());
  EXPECT_EQ(RegistryText(OtherRoot(), key, c.valueName), std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(
    OpenWith, PackageRegistry,
    testing::Values(
        RegistryCase{"ProgIdName", L"Orvanta.File", L"", [] { return std::wstring(L"AI/EPS ファイル"); }},
        RegistryCase{"ProgIdIcon", L"Orvanta.File\\DefaultIcon", L"", [] { return WindowProgram() + L",0"; }},
        RegistryCase{"ProgIdCommand", L"Orvanta.File\\shell\\open\\command", L"", Command},
        RegistryCase{"AiOpenWith", L".ai\\OpenWithProgids", L"Orvanta.File", [] { return std::wstring(); }},
        RegistryCase{"EpsOpenWith", L".eps\\OpenWithProgids", L"Orvanta.File", [] { return std::wstring(); }},
        RegistryCase{"ApplicationName", L"Applications\\orvanta.exe", L"FriendlyAppName",
                     [] { return std::wstring(L"Orvanta"); }},
        RegistryCase{"ApplicationCommand", L"Applications\\orvanta.exe\\shell\\open\\command", L"", Command},
        RegistryCase{"ApplicationTakesAi", L"Applications\\orvanta.exe\\SupportedTypes", L".ai",
                     [] { return std::wstring(); }},
        RegistryCase{"ApplicationTakesEps", L"Applications\\orvanta.exe\\SupportedTypes", L".eps",
                     [] { return std::wstring(); }}),
    [](const testing::TestParamInfo<RegistryCase>& param) { return std::string(param.param.name); });

TEST(PackageDefaults, NoTypesDefaultProgramIsSetOrTakenOver) {
  const std::wstring kept = Env(L"ORVANTA_PACKAGE_KEPT");  // .eps=Some.ProgId
  const std::size_t equals = kept.find(L'=');
  ASSERT_NE(equals, std::wstring::npos);
  const std::wstring type = kept.substr(0, equals);
  for (HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
    EXPECT_EQ(RegistryText(root, L"Software\\Classes\\" + type, L""), kept.substr(equals + 1));
  }
  for (const wchar_t* other : {L".ai", L".eps"}) {
    if (other == type) continue;
    EXPECT_EQ(RegistryText(OwnRoot(), std::wstring(L"Software\\Classes\\") + other, L""), std::nullopt) << other;
  }
}

// The PATH of a scope as the registry holds it, in entries: the user's, or the system's.
std::vector<std::wstring> PathEntries(HKEY root) {
  const wchar_t* key = root == HKEY_CURRENT_USER
                           ? L"Environment"
                           : L"System\\CurrentControlSet\\Control\\Session Manager\\Environment";
  constexpr DWORD kFlags = RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ | RRF_NOEXPAND;
  DWORD bytes = 0;
  if (RegGetValueW(root, key, L"PATH", kFlags, nullptr, nullptr, &bytes) != ERROR_SUCCESS) return {};
  std::wstring text(bytes / sizeof(wchar_t), L'\0');
  if (RegGetValueW(root, key, L"PATH", kFlags, nullptr, text.data(), &bytes) != ERROR_SUCCESS) return {};
  text.resize(wcslen(text.c_str()));
  return Split(text);
}

// orvanta-scan is on the PATH of the scope only, once; a per-machine install keeps the system's
// own entries.
TEST(PackagePath, TheProgramsFolderIsOnThePathOfTheScopeOnly) {
  const std::wstring folder = InstallFolder() + L"\\";
  const std::vector<std::wstring> own = PathEntries(OwnRoot());
  EXPECT_EQ(std::count(own.begin(), own.end(), folder), 1) << Utf8(folder) << " in " << own.size() << " entries";
  const std::vector<std::wstring> other = PathEntries(OtherRoot());
  EXPECT_EQ(std::count(other.begin(), other.end(), folder), 0);
  const std::vector<std::wstring> system = PathEntries(HKEY_LOCAL_MACHINE);
  EXPECT_TRUE(std::any_of(system.begin(), system.end(), [](const std::wstring& entry) {
    return _wcsicmp(entry.c_str(), L"%SystemRoot%\\system32") == 0 || _wcsicmp(entry.c_str(), L"C:\\windows\\system32") == 0;
  })) << "the system's PATH lost its own entries";
}

template <typename Done>
bool WaitUntil(Done done, std::chrono::milliseconds limit = std::chrono::seconds(20)) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

TEST(PackageOpenWith, RegisteredCommandOpensTheWindowOnTheFile) {
  // A name with a blank and Japanese letters: the command's quotes must keep it one argument.
  const fs::path sample = fs::path(Env(L"ORVANTA_PACKAGE_WORK")) / fs::path(u8"見本 図面.ai");
  {
    std::ofstream file(sample, std::ios::binary);
    file << "%!PS-Adobe-3.0 \r\n%%Creator: Adobe Illustrator(R) 16.0\r\n%%AI8_CreatorVersion: 26.5.2\r\n"
         << std::string(60, ' ');
  }
  const std::optional<std::wstring> command =
      RegistryText(OwnRoot(), L"Software\\Classes\\Orvanta.File\\shell\\open\\command", L"");
  ASSERT_TRUE(command.has_value());
  std::wstring line = *command;
  const std::size_t argument = line.find(L"%1");
  ASSERT_NE(argument, std::wstring::npos);
  line.replace(argument, 2, sample.wstring());

  Started program;
  ASSERT_TRUE(Start(program, L"", line)) << "cannot start " << Utf8(line);
  ::HWND window = nullptr;
  std::vector<::HWND> edits;
  const bool shown = WaitUntil([&] {
    window = MainWindowOf(program.info.dwProcessId);
    if (window == nullptr || !IsWindowVisible(window)) return false;
    edits = EditsOf(window);
    return edits.size() == 3 && TextOf(edits[2]) == u"26.5.2";
  });
  std::string texts;
  for (::HWND edit : edits) texts += "[" + Utf8(TextOf(edit)) + "]";
  ASSERT_TRUE(shown) << "no window with the file's texts: " << texts;
  EXPECT_EQ(TextOf(edits[0]), sample.u16string());
  EXPECT_EQ(TextOf(edits[1]), u"Adobe Illustrator(R) 16.0");
  PostMessageW(window, WM_CLOSE, 0, 0);
  EXPECT_EQ(program.Wait(), 0u);
  fs::remove(sample);
}

// Returns how many pixels the text control's text needs, in its font and wrapped at its width,
// beyond the height it has; 0 when it fits.
int OverflowOf(::HWND control) {
  RECT room{};
  GetClientRect(control, &room);
  const std::wstring text = [&] {
    const std::u16string t = TextOf(control);
    return std::wstring(reinterpret_cast<const wchar_t*>(t.data()), t.size());
  }();
  const ::HDC dc = GetDC(control);
  const ::HGDIOBJ font = reinterpret_cast<::HGDIOBJ>(SendMessageW(control, WM_GETFONT, 0, 0));
  const ::HGDIOBJ old = font != nullptr ? SelectObject(dc, font) : nullptr;
  RECT needed{0, 0, room.right, 0};
  DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &needed, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
  if (old != nullptr) SelectObject(dc, old);
  ReleaseDC(control, dc);
  return std::max(0L, needed.bottom - room.bottom);
}

// Double-clicked, the package runs with its full interface: its progress dialog's heading is
// seen whole, then a box says the installation is done, and its button ends the installer with
// success. msi_test.sh runs this alone, in place of a silent install.
TEST(PackageInterface, FullInterfaceEndsWithTheFinishedBox) {
  const std::wstring line = L"msiexec /i \"" + Env(L"ORVANTA_PACKAGE_MSI") + L"\"";
  Started installer;
  ASSERT_TRUE(Start(installer, L"", line)) << "cannot start " << Utf8(line);
  struct Box {
    std::u16string texts;
    ::HWND finish = nullptr;
    ::HWND progressHeading = nullptr;
  } box;
  std::optional<int> heading_overflow;
  const bool shown = WaitUntil(
      [&] {
        const ::HWND window = FindWindowW(nullptr, L"Orvanta のセットアップ");
        if (window == nullptr || !IsWindowVisible(window)) return false;
        box = {};
        EnumChildWindows(
            window,
            [](::HWND child, LPARAM found) -> BOOL {
              Box& b = *reinterpret_cast<Box*>(found);
              const std::u16string text = TextOf(child);
              b.texts += u"[" + text + u"]";
              if (text == u"完了") b.finish = child;
              if (text.find(u"しばらくお待ちください") != std::u16string::npos) b.progressHeading = child;
              return TRUE;
            },
            reinterpret_cast<LPARAM>(&box));
        if (box.progressHeading != nullptr) {
          heading_overflow = std::max(heading_overflow.value_or(0), OverflowOf(box.progressHeading));
        }
        return box.finish != nullptr && box.texts.find(u"Orvanta のセットアップが完了しました。") != std::u16string::npos;
      },
      std::chrono::seconds(60));
  ASSERT_TRUE(shown) << "no finished box; last seen: " << Utf8(box.texts);
  PostMessageW(box.finish, BM_CLICK, 0, 0);
  EXPECT_EQ(installer.Wait(), 0u);
  ASSERT_TRUE(heading_overflow.has_value()) << "the progress dialog was not seen";
  EXPECT_EQ(*heading_overflow, 0) << "pixels of the progress dialog's heading cut off";
}

std::vector<std::wstring> ProductsNamedOrvanta() {
  std::vector<std::wstring> products;
  wchar_t code[39] = {};
  for (DWORD index = 0; MsiEnumProductsW(index, code) == ERROR_SUCCESS; ++index) {
    wchar_t name[256] = {};
    DWORD size = 256;
    if (MsiGetProductInfoW(code, INSTALLPROPERTY_INSTALLEDPRODUCTNAME, name, &size) == ERROR_SUCCESS &&
        std::wstring(name) == L"Orvanta") {
      products.emplace_back(code);
    }
  }
  return products;
}

std::wstring ProductInfo(const std::wstring& product, const wchar_t* property) {
  wchar_t value[MAX_PATH] = {};
  DWORD size = MAX_PATH;
  if (MsiGetProductInfoW(product.c_str(), property, value, &size) != ERROR_SUCCESS) return L"<none>";
  return value;
}

TEST(PackageProduct, OneEntryInAppsAndFeaturesWithItsVersionPublisherHelpAndIcon) {
  const std::vector<std::wstring> products = ProductsNamedOrvanta();
  ASSERT_EQ(products.size(), 1u);
  EXPECT_EQ(ProductInfo(products[0], INSTALLPROPERTY_VERSIONSTRING), Env(L"ORVANTA_PACKAGE_VERSION"));
  EXPECT_EQ(ProductInfo(products[0], INSTALLPROPERTY_PUBLISHER), L"Orvanta team");
  EXPECT_EQ(ProductInfo(products[0], INSTALLPROPERTY_HELPLINK), InstallFolder() + L"\\readme.txt");
  EXPECT_EQ(ProductInfo(products[0], INSTALLPROPERTY_INSTALLLOCATION), InstallFolder() + L"\\");
  const std::string expected_icon = Bytes(Env(L"ORVANTA_PACKAGE_ICON"));
  ASSERT_FALSE(expected_icon.empty());
  EXPECT_TRUE(Bytes(ProductInfo(products[0], INSTALLPROPERTY_PRODUCTICON)) == expected_icon);
}

TEST(PackageProduct, VersionIsTheWindowProgramsVersionRecord) {
  const std::wstring program = WindowProgram();
  DWORD ignored = 0;
  std::vector<char> record(GetFileVersionInfoSizeW(program.c_str(), &ignored));
  ASSERT_FALSE(record.empty());
  ASSERT_TRUE(GetFileVersionInfoW(program.c_str(), 0, static_cast<DWORD>(record.size()), record.data()));
  wchar_t* version = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueW(record.data(), L"\\StringFileInfo\\041103A4\\FileVersion",
                             reinterpret_cast<void**>(&version), &length));
  const std::vector<std::wstring> products = ProductsNamedOrvanta();
  ASSERT_EQ(products.size(), 1u);
  EXPECT_EQ(ProductInfo(products[0], INSTALLPROPERTY_VERSIONSTRING), std::wstring(version));
}

}  // namespace
