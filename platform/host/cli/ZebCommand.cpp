// zeb: the host's command line for the plug-in's script methods.
//
// It starts a session, loads the plug-in module as the host does (class
// resources declared, plug-in loaded, implementations taken), and turns
// its arguments into one script request:
//
//   zeb pack FOLDER into FILE       "SVpk": FOLDER into the UCF package FILE
//   zeb unpack FILE into FOLDER     "SVui": the package FILE into FOLDER
//   zeb import-resources FILE       "imRs": FILE's resources into a new document
//
// Paths are made absolute here, as a script's file values are. One line is
// printed per file the work reads or writes, then a summary (--quiet prints
// nothing but errors). Exit status: 0 done, 1 the plug-in (or loading it)
// failed, with the error's name, number and reason on standard error (or
// what it printed could not be written), 2 the arguments were not understood. --help prints the usage on standard output.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include "platform/host/Document.h"
#include "platform/host/FVXService.h"
#include "platform/host/FileActivity.h"
#include "platform/host/PlugInLoader.h"
#include "platform/host/Script.h"
#include "platform/host/ScriptProvider.h"
#include "platform/host/ScriptUtils.h"
#include "platform/host/Session.h"
#include "platform/host/SharedLibraries.h"
#include "source/components/zeb/IUCFPackageUtils.h"
#include "source/components/zeb/ZEBIDs.h"
#include "source/components/zeb/resources/ZEBBossDeclarations.h"
#include "platform/tqs/TqString.h"

namespace {

namespace fs = std::filesystem;

constexpr PluginID kPluginID = 0x5A4542;  // any identifier the host has not given
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

// The plug-in's script IDs; the host knows them from the plug-in's resources.
constexpr ScriptID kPackMethod = FourCC("SVpk");
constexpr ScriptID kUnpackMethod = FourCC("SVui");
constexpr ScriptID kImportResourcesMethod = FourCC("imRs");
constexpr ScriptID kFolderToPack = FourCC("SVfo");
constexpr ScriptID kPackageFile = FourCC("SVif");
constexpr ScriptID kTargetFolder = FourCC("fldr");
constexpr ScriptID kResourceFile = FourCC("kfil");

constexpr char kUsage[] =
    "Usage: zeb [--quiet] [--module PATH] COMMAND\n"
    "\n"
    "Commands:\n"
    "  pack FOLDER into FILE      pack every file below FOLDER into the UCF package FILE\n"
    "                             (an existing FILE is replaced once the new one is complete)\n"
    "  unpack FILE into FOLDER    unpack the UCF package FILE into FOLDER, made if missing\n"
    "  import-resources FILE      import the resources of FILE into a new document\n"
    "\n"
    "Options:\n"
    "  --quiet        print nothing but errors\n"
    "  --module PATH  the plug-in module to load (also $ZEB_PLUGIN_MODULE)\n"
    "  --help         print this help\n"
    "\n"
    "Exit status: 0 done, 1 the work failed, 2 the arguments were not understood.\n";

struct Command {
  ScriptID method = 0;
  std::string verb;  // as typed
  fs::path first;    // FOLDER to pack, FILE to unpack, FILE to import
  fs::path second;   // FILE to pack into, FOLDER to unpack into
  bool quiet = false;
  std::string module;
};

int UsageError(const std::string& message) {
  std::fprintf(stderr, "zeb: %s\n\n%s", message.c_str(), kUsage);
  return kExitUsage;
}

bool IsInto(const std::string& word) {
  std::string lower;
  for (char c : word) lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return lower == "into";
}

fs::path Absolute(const std::string& text) {
  std::error_code error;
  fs::path path = fs::absolute(fs::path(text), error);
  return error ? fs::path(text) : path.lexically_normal();
}

// Returns an exit status when the arguments do not make a command.
std::optional<int> Parse(int argc, char** argv, Command& command) {
  std::vector<std::string> words;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    } else if (arg == "--quiet" || arg == "-q") {
      command.quiet = true;
    } else if (arg == "--module") {
      if (++i == argc) return UsageError("--module needs a path");
      command.module = argv[i];
    } else if (arg == "--") {
      for (++i; i < argc; ++i) words.emplace_back(argv[i]);
    } else if (arg.size() > 1 && arg[0] == '-') {
      return UsageError("unknown option " + arg);
    } else {
      words.push_back(arg);
    }
  }
  if (words.empty()) return UsageError("no command given");
  command.verb = words[0];
  if (command.verb == "pack" || command.verb == "unpack") {
    if (words.size() != 4 || !IsInto(words[2]) || words[1].empty() || words[3].empty()) {
      return UsageError(command.verb == "pack" ? "usage: pack FOLDER into FILE" : "usage: unpack FILE into FOLDER");
    }
    command.method = command.verb == "pack" ? kPackMethod : kUnpackMethod;
    command.first = Absolute(words[1]);
    command.second = Absolute(words[3]);
  } else if (command.verb == "import-resources") {
    if (words.size() != 2 || words[1].empty()) return UsageError("usage: import-resources FILE");
    command.method = kImportResourcesMethod;
    command.first = Absolute(words[1]);
  } else {
    return UsageError("unknown command " + command.verb);
  }
  return std::nullopt;
}

// The module: --module, then $ZEB_PLUGIN_MODULE, then where an install
// puts it beside this program, then the build tree's.
std::string ModulePath(const Command& command) {
  if (!command.module.empty()) return command.module;
  if (const char* env = std::getenv("ZEB_PLUGIN_MODULE"); env && *env) return env;
  std::error_code error;
  const fs::path self = fs::read_symlink("/proc/self/exe", error);
  if (!error) {
    const fs::path installed = self.parent_path() / ZEB_INSTALLED_MODULE_FOLDER / "libzeb.so";
    if (fs::exists(installed, error)) return installed.string();
  }
  return ZEB_BUILD_MODULE_PATH;
}

struct ErrorName {
  HostError code;
  const char* name;
  const char* reason;
};

// The UCF service's values answer "SVpk" and "SVui"; the script utilities'
// codes answer "imRs"; the host's own codes any of them.
constexpr ErrorName kUCFErrors[] = {
    {kUCFErrorFailed, "kUCFErrorFailed", "the work could not be done"},
    {kUCFErrorBadArgument, "kUCFErrorBadArgument", "a file name cannot be kept in a package"},
    {kUCFErrorInvalidPackage, "kUCFErrorInvalidPackage",
     "the file is not a UCF package, or an entry's name would lead out of the folder"},
    {kUCFErrorIO, "kUCFErrorIO", "a file could not be read or written in full"},
    {kUCFErrorEntryNotFound, "kUCFErrorEntryNotFound", "an entry is missing"},
    {kUCFErrorDirectoryExists, "kUCFErrorDirectoryExists", "a folder stands where an entry goes"},
    {kUCFErrorBadLocalHeader, "kUCFErrorBadLocalHeader", "an entry's local header is damaged"},
    {kUCFErrorUnsupported, "kUCFErrorUnsupported", "the package uses a feature that is not supported"},
};
constexpr ErrorName kPlugInErrors[] = {
    {kFailure, "kFailure", "the work could not be done"},
    {kZEBCannotReadResourceFileError, "kZEBCannotReadResourceFileError",
     "the resource file cannot be read, or holds no resources"},
    {kFVXNotASnippetError, "kFVXNotASnippetError", "the file holds no resources, or their markup is damaged"},
    {kFVXNoSnippetTypeError, "kFVXNoSnippetTypeError", "the file's markup is not a resource snippet"},
    {kFVXBadValueError, "kFVXBadValueError", "a resource in the file does not read"},
    {kFVXImportNotAvailableError, "kFVXImportNotAvailableError", "the import could not be prepared"},
};
constexpr ErrorName kHostErrors[] = {
    {kScriptErrorMissingParameter, "kScriptErrorMissingParameter", "a parameter is missing"},
    {kScriptErrorBadParameter, "kScriptErrorBadParameter", "a parameter cannot be used"},
    {kScriptErrorNotHandled, "kScriptErrorNotHandled", "no plug-in answers the request"},
};

const ErrorName* FindError(const Command& command, HostError code) {
  for (const ErrorName& e : kHostErrors) {
    if (e.code == code) return &e;
  }
  if (command.method == kImportResourcesMethod) {
    for (const ErrorName& e : kPlugInErrors) {
      if (e.code == code) return &e;
    }
    return nullptr;
  }
  for (const ErrorName& e : kUCFErrors) {
    if (e.code == code) return &e;
  }
  return nullptr;
}

bool IsFolder(const fs::path& path) {
  std::error_code error;
  return fs::is_directory(path, error);
}

bool Exists(const fs::path& path) {
  std::error_code error;
  return fs::exists(fs::symlink_status(path, error));
}

// Control characters in a name shown as escapes, so that one line stays one line.
std::string Printable(const std::string& text) { return vendra::tqs::EscapeControlCharacters(text); }

std::string Shown(const fs::path& path) { return Printable(path.string()); }

// The first file below `folder` whose name a package cannot keep (a "\" or
// ":" in it), links to folders not followed, as the pack walks.
std::optional<fs::path> UnkeepableName(const fs::path& folder) {
  std::error_code error;
  for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    const std::string name = it->path().filename().string();
    if (name.find_first_of("\\:") != std::string::npos) return it->path();
  }
  return std::nullopt;
}

// The first path at or below `folder` this user cannot read, as the pack
// walks it: a file not readable, a folder not listable. What the pack
// passes over (links leading nowhere, devices) is passed over here too.
std::optional<fs::path> UnreadableBelow(const fs::path& folder) {
  if (access(folder.c_str(), R_OK | X_OK) != 0) return folder;
  std::error_code error;
  for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    std::error_code status_error;
    const fs::file_status status = it->status(status_error);
    if (!fs::is_directory(status) && !fs::is_regular_file(status)) continue;
    const int needed = fs::is_directory(status) ? R_OK | X_OK : R_OK;
    if (access(it->path().c_str(), needed) != 0) return it->path();
  }
  return std::nullopt;
}

// `path`, or the nearest folder above it that exists, when this user
// cannot make or replace files in it.
std::optional<fs::path> UnwritableAt(fs::path path) {
  while (!Exists(path) && path.has_relative_path()) path = path.parent_path();
  if (access(path.c_str(), W_OK | X_OK) != 0) return path;
  return std::nullopt;
}

// The folder the package library keeps its scratch files in.
fs::path TemporaryFolder() {
  const char* tmpdir = std::getenv("TMPDIR");
  return tmpdir != nullptr && *tmpdir != '\0' ? fs::path(tmpdir) : fs::path("/tmp");
}

// Which file or folder a failed read or write met, when the user's rights
// explain it.
std::string RightsCircumstances(const Command& command) {
  const bool packing = command.method == kPackMethod;
  if (packing) {
    if (std::optional<fs::path> path = UnreadableBelow(command.first)) return path->string() + " cannot be read";
  } else if (access(command.first.c_str(), R_OK) != 0) {
    return command.first.string() + " cannot be read";
  }
  if (std::optional<fs::path> path = UnwritableAt(packing ? command.second.parent_path() : command.second)) {
    return path->string() + " cannot be written";
  }
  if (const fs::path temporary = TemporaryFolder(); access(temporary.c_str(), W_OK | X_OK) != 0) {
    return "the temporary folder " + temporary.string() + " cannot be written";
  }
  return "";
}

// What the arguments tell of a failure, beside the code.
std::string Circumstances(const Command& command, HostError code, const host::ScriptRequest& request) {
  if (code == kScriptErrorBadParameter && command.method == kPackMethod &&
      request.ErrorParameter() == kPackageFile) {
    return command.second.string() + " is a folder, or lies inside " + command.first.string();
  }
  if (code == kScriptErrorBadParameter || code == kScriptErrorMissingParameter) {
    return request.ErrorReason().ToUTF8();
  }
  if (command.method == kPackMethod && !IsFolder(command.first)) return command.first.string() + " is not a folder";
  if (command.method == kPackMethod && code == kUCFErrorBadArgument) {
    if (std::optional<fs::path> name = UnkeepableName(command.first)) return Printable(name->string());
  }
  if ((command.method == kUnpackMethod || command.method == kImportResourcesMethod) && !Exists(command.first)) {
    return command.first.string() + " does not exist";
  }
  if (command.method == kUnpackMethod && Exists(command.second) && !IsFolder(command.second)) {
    return command.second.string() + " is not a folder";
  }
  if (command.method == kPackMethod && !IsFolder(command.second.parent_path())) {
    return "the folder " + command.second.parent_path().string() + " does not exist";
  }
  if ((command.method == kPackMethod || command.method == kUnpackMethod) &&
      (code == kUCFErrorFailed || code == kUCFErrorIO)) {
    return RightsCircumstances(command);
  }
  return "";
}

// The host's and the plug-in's codes read best in hexadecimal, the UCF
// service's small values in decimal.
std::string CodeText(HostError code) {
  if (code >= 0 && code < 0x10000) return std::to_string(code);
  char text[16];
  std::snprintf(text, sizeof text, "0x%X", static_cast<unsigned>(code));
  return text;
}

int ReportFailure(const Command& command, HostError code, const host::ScriptRequest& request) {
  std::string what = command.verb + " " + command.first.string();
  if (!command.second.empty()) what += " into " + command.second.string();
  const ErrorName* name = FindError(command, code);
  std::string text = name ? std::string(name->name) + " (" + CodeText(code) + "): " + name->reason
                          : "error " + CodeText(code);
  const std::string circumstances = Circumstances(command, code, request);
  if (!circumstances.empty()) text += ": " + circumstances;
  std::fprintf(stderr, "zeb: %s failed: %s\n", Printable(what).c_str(), Printable(text).c_str());
  return kExitFailed;
}

std::string Relative(const fs::path& path, const fs::path& root) {
  const fs::path relative = path.lexically_relative(root);
  return relative.empty() || *relative.begin() == ".." ? path.string() : relative.string();
}

uintmax_t SizeOf(const fs::path& path) {
  std::error_code error;
  const uintmax_t size = fs::file_size(path, error);
  return error ? 0 : size;
}

// One line per file the work touches below `root`, and a tally.
struct Progress {
  fs::path root;
  bool writing = false;
  bool quiet = false;
  std::set<std::string> files;
  uintmax_t bytes = 0;

  void Note(const FVFile& file, bool write) {
    if (write != writing) return;
    const fs::path path = fs::path(file.GetPathUTF8()).lexically_normal();
    const std::string name = Relative(path, root);
    if (name == path.string() || !files.insert(name).second) return;
    // A read file is whole already; a written one is counted at the end.
    const uintmax_t size = writing ? 0 : SizeOf(path);
    bytes += size;
    if (quiet) return;
    if (writing) {
      std::printf("  %s\n", Printable(name).c_str());
    } else {
      std::printf("  %s (%ju bytes)\n", Printable(name).c_str(), size);
    }
    std::fflush(stdout);
  }

  void CountWritten() {
    if (!writing) return;
    bytes = 0;
    for (const std::string& name : files) bytes += SizeOf(root / name);
  }
};

// "Color/Blue" and the like for every element below the root.
std::set<std::string> ElementNames(host::Document& document) {
  std::set<std::string> names;
  std::vector<host::QPtr<IDOMElement>> pending = document.Root()->GetChildren();
  while (!pending.empty()) {
    host::QPtr<IDOMElement> element = std::move(pending.back());
    pending.pop_back();
    names.insert(host::GetSelf(element.get()).ToUTF8());
    for (host::QPtr<IDOMElement>& child : element->GetChildren()) pending.push_back(std::move(child));
  }
  return names;
}

int RunImport(const Command& command, host::ScriptRequest& request) {
  host::Document document;
  const std::set<std::string> before = ElementNames(document);
  host::QPtr<IScript> target(document.Root().get(), IID_ISCRIPT);
  const HostError result = host::RunScriptMethod(command.method, &request, target.get());
  if (result != kSuccess) return ReportFailure(command, result, request);
  if (command.quiet) return 0;
  size_t added = 0;
  for (const std::string& name : ElementNames(document)) {
    if (before.count(name) != 0) continue;
    std::printf("  %s\n", Printable(name).c_str());
    ++added;
  }
  std::printf("Imported %zu resources from %s into a new document\n", added, Shown(command.first).c_str());
  return 0;
}

int RunPackOrUnpack(const Command& command, host::ScriptRequest& request) {
  const bool packing = command.method == kPackMethod;
  Progress progress{packing ? command.first : command.second, !packing, command.quiet, {}, 0};
  if (!command.quiet) {
    std::printf("%s %s into %s\n", packing ? "Packing" : "Unpacking", Shown(command.first).c_str(),
                Shown(command.second).c_str());
  }
  host::SetFileActivityObserver([&progress](const FVFile& file, bool writing) { progress.Note(file, writing); });
  const HostError result = host::RunScriptMethod(command.method, &request, nullptr);
  host::SetFileActivityObserver({});
  if (result != kSuccess) return ReportFailure(command, result, request);
  progress.CountWritten();
  if (!command.quiet) {
    if (packing) {
      std::printf("Packed %zu files (%ju bytes) into %s (%ju bytes)\n", progress.files.size(), progress.bytes,
                  Shown(command.second).c_str(), SizeOf(command.second));
    } else {
      std::printf("Unpacked %zu files (%ju bytes) into %s\n", progress.files.size(), progress.bytes,
                  Shown(command.second).c_str());
    }
  }
  return 0;
}

int Run(const Command& command) {
  host::ScriptRequest request;
  if (command.method == kPackMethod) {
    request.SetParameter(kFolderToPack, ScriptData::String(WideString::FromUTF8(command.first.string())));
    request.SetParameter(kPackageFile, ScriptData::String(WideString::FromUTF8(command.second.string())));
  } else if (command.method == kUnpackMethod) {
    request.SetParameter(kPackageFile, ScriptData::String(WideString::FromUTF8(command.first.string())));
    request.SetParameter(kTargetFolder, ScriptData::String(WideString::FromUTF8(command.second.string())));
  } else {
    request.SetParameter(kResourceFile, ScriptData::String(WideString::FromUTF8(command.first.string())));
    return RunImport(command, request);
  }
  return RunPackOrUnpack(command, request);
}

// What was printed must have reached its reader: a listing lost to a full
// disk fails the run, though the work itself is done.
int CheckedOutput(int status) {
  if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return status;
  std::fprintf(stderr, "zeb: standard output could not be written\n");
  return status == 0 ? kExitFailed : status;
}

}  // namespace

int main(int argc, char** argv) {
  Command command;
  if (std::optional<int> status = Parse(argc, argv, command)) return CheckedOutput(*status);

  if (!host::StartSession()) {
    std::fprintf(stderr, "zeb: the host session could not be started\n");
    return kExitFailed;
  }
  const std::string path = ModulePath(command);
  std::string error;
  std::unique_ptr<host::PlugInModule> module = host::PlugInModule::Open(path, &error);
  int status = kExitFailed;
  if (!module) {
    std::fprintf(stderr, "zeb: the plug-in module %s could not be loaded: %s\n", Printable(path).c_str(),
                 Printable(error).c_str());
  } else if (!module->Start(kPluginID, zeb::BossDeclarations())) {
    std::fprintf(stderr, "zeb: the plug-in module %s did not load into the host\n", Printable(path).c_str());
  } else {
    status = Run(command);
    module->Stop();
  }
  host::EndSession();
  // Kept mapped until the program ends, as the host keeps its modules: the
  // package library's process-wide objects live in the module's statics.
  static host::PlugInModule* const kept = module.release();
  static_cast<void>(kept);
  return CheckedOutput(status);
}
