#include "office/office_process.h"

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <random>
#include <sstream>
#include <thread>

#include "office/office_location.h"
#include "office/office_print.h"
#include "platform/file_queries.h"
#include "platform/file_system.h"
#include "platform/process.h"
#include "platform/temporary_files.h"
#include "platform/text.h"

namespace ormi {
namespace {

// The run's private folder: "ormi-writer-<ORMI's process id>-<random>",
// holding the profile, the office's temporary files and the office's process
// id.
constexpr std::u16string_view kOfficeFolder = u"writer";
constexpr char16_t kOfficePidFile[] = u"/office.pid";
constexpr char16_t kOfficeSocketsFile[] = u"/office.sockets";
// The argument that names the office's profile.
constexpr char kProfileArgument[] = "-env:UserInstallation=";
// Where the office's pipes live, as local sockets.
constexpr char kPipeSocketFolder[] = "/tmp/";
constexpr char kPipeSocketPrefix[] = "/tmp/OSL_PIPE_";

// The office's process id that a run's folder records; 0 when it records
// none.
ProcessId RecordedOffice(FileSystem& files, const std::u16string& folder) {
  return std::atoll(files.ReadFile(folder + kOfficePidFile).bytes.c_str());
}

// Folders of runs that ended without removing theirs (ended by a signal):
// neither their ORMI nor their office runs any more. A folder whose office
// still runs (a document left open for the user) stays.
void RemoveAbandonedFolders(FileSystem& files) {
  for (const std::u16string& folder : AbandonedPrivateFolders(kOfficeFolder)) {
    if (ProcessAlive(RecordedOffice(files, folder))) continue;
    std::istringstream sockets(files.ReadFile(folder + kOfficeSocketsFile).bytes);
    for (std::string socket; std::getline(sockets, socket);) {
      if (socket.rfind(kPipeSocketPrefix, 0) == 0) RemoveFile(socket);
    }
    RemoveFolderTree(folder);
  }
  // The copies of documents that a killed print or export run left.
  RemoveAbandonedPrivateFolders(kPrintCopyFolder);
  RemoveAbandonedPrivateFolders(kPdfCopyFolder);
}

// The connection pipes of ORMI's offices that no office accepts on any more.
// They are in the system's temporary folder whatever TMPDIR said, so they
// outlive a run folder that went with its TMPDIR, or that a killed run never
// recorded them in. An office left running for the user still holds its pipe
// and keeps it.
void RemoveAbandonedPipeSockets() {
  const std::string name_prefix = "OSL_PIPE_" + std::to_string(ThisUserId()) + "_ormi_";
  std::vector<std::string> ours;
  for (const std::string& name : FolderEntryNames(kPipeSocketFolder)) {
    if (name.rfind(name_prefix, 0) != 0) continue;
    const std::string path = kPipeSocketFolder + name;
    const std::optional<EntryFacts> facts = FactsOfEntry(path);
    if (facts && facts->local_socket) ours.push_back(path);
  }
  if (ours.empty()) return;
  const std::vector<std::string> bound = BoundLocalSockets(kPipeSocketFolder + name_prefix);
  for (const std::string& path : ours) {
    if (std::find(bound.begin(), bound.end(), path) == bound.end()) RemoveFile(path);
  }
}

std::string RandomSuffix() {
  std::random_device device;
  char text[17];
  std::snprintf(text, sizeof text, "%08x%08x", device(), device());
  return text;
}

// Writes `content` to the file `folder`/`name`, making the folder first.
bool WriteFile(const std::string& folder, const std::string& name, const std::string& content) {
  if (!CreateFolderPath(folder)) return false;
  return CreateFileSystem()->WriteFile(Utf16FromUtf8(folder + "/" + name), content).Ok();
}

// The office's process id or its sockets, one a line, in the run's folder.
void WriteRecord(const std::string& folder, std::u16string_view name, const std::string& lines) {
  CreateFileSystem()->WriteFile(Utf16FromUtf8(folder) + std::u16string(name), lines);
}

}  // namespace

std::vector<std::string> OfficeProcess::CommandLine(const OfficeStartOptions& options,
                                                    const std::string& profile_url,
                                                    const std::string& pipe_name) {
  std::vector<std::string> args = {options.program_dir + "/soffice.bin",
                                   kProfileArgument + profile_url};
  if (!options.visible) {
    args.push_back("--headless");
    args.push_back("--invisible");
  }
  for (const char* flag : {"--norestore", "--nologo", "--nodefault", "--nolockcheck"}) {
    args.push_back(flag);
  }
  args.push_back("--accept=pipe,name=" + pipe_name + ";urp;StarOffice.ComponentContext");
  // A registration of more services, added to those the office reads (its
  // installation's and its extensions', as its own settings list them).
  if (!options.services_url.empty()) {
    args.push_back(
        std::string("-env:URE_MORE_SERVICES=${${$ORIGIN/lounorc:PKG_UserUnoFile}:UNO_SERVICES} "
                    "${${$ORIGIN/lounorc:PKG_SharedUnoFile}:UNO_SERVICES} "
                    "${${$ORIGIN/lounorc:PKG_BundledUnoFile}:UNO_SERVICES} "
                    "<$ORIGIN/services>* ") +
        options.services_url);
  }
  return args;
}

// Besides the first start: no recovery data, no backups, no macros, and no
// preview picture in a saved document (drawing it lays out and paints the
// first page, which costs a small document's save three times over).
//
// A headless office also leaves out what it does for a user watching once a
// document is loaded, while its main loop is idle, and every call then
// waits for: checking the spelling of every word, collecting the words for
// completion, and the status bar's word count of the whole document. For a
// long document these took three quarters of that time, the layout the rest.
// None of them is saved.
bool OfficeProcess::SeedProfile(const std::string& profile_dir, const std::string& program_dir,
                                bool headless) {
  static const char kSettings[] =
      R"(<?xml version="1.0" encoding="UTF-8"?>
<oor:items xmlns:oor="http://openoffice.org/2001/registry" xmlns:xs="http://www.w3.org/2001/XMLSchema" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">
<item oor:path="/org.openoffice.Setup/Office"><prop oor:name="ooSetupInstCompleted" oor:op="fuse"><value>true</value></prop></item>
<item oor:path="/org.openoffice.Setup/Office"><prop oor:name="FirstStartWizardCompleted" oor:op="fuse"><value>true</value></prop></item>
<item oor:path="/org.openoffice.Office.Common/Misc"><prop oor:name="FirstRun" oor:op="fuse"><value>false</value></prop></item>
<item oor:path="/org.openoffice.Office.Common/Misc"><prop oor:name="ShowTipOfTheDay" oor:op="fuse"><value>false</value></prop></item>
<item oor:path="/org.openoffice.Office.Common/Misc"><prop oor:name="CollectUsageInformation" oor:op="fuse"><value>false</value></prop></item>
<item oor:path="/org.openoffice.Office.Recovery/AutoSave"><prop oor:name="Enabled" oor:op="fuse"><value>false</value></prop></item>
<item oor:path="/org.openoffice.Office.Recovery/RecoveryInfo"><prop oor:name="Enabled" oor:op="fuse"><value>false</value></prop></item>
<item oor:path="/org.openoffice.Office.Common/Save/Document"><prop oor:name="CreateBackup" oor:op="fuse"><value>false</value></prop></item>
<item oor:path="/org.openoffice.Office.Common/Save/Document"><prop oor:name="GenerateThumbnail" oor:op="fuse"><value>false</value></prop></item>
<item oor:path="/org.openoffice.Office.Common/Security/Scripting"><prop oor:name="MacroSecurityLevel" oor:op="fuse"><value>3</value></prop></item>
<item oor:path="/org.openoffice.Office.Common/Security/Scripting"><prop oor:name="DisableMacrosExecution" oor:op="fuse"><value>true</value></prop></item>
</oor:items>
)";
  static const char kHeadlessSettings[] =
      R"(<item oor:path="/org.openoffice.Office.Linguistic/SpellChecking"><prop oor:name="IsSpellAuto" oor:op="fuse"><value>false</value></prop></item>
<item oor:path="/org.openoffice.Office.Writer/AutoFunction/Completion"><prop oor:name="CollectWords" oor:op="fuse"><value>false</value></prop></item>
<item oor:path="/org.openoffice.Office.UI.WriterWindowState/UIElements/States"><node oor:name="private:resource/statusbar/statusbar" oor:op="replace"><prop oor:name="Visible" oor:op="fuse"><value>false</value></prop></node></item>
)";
  std::string settings = kSettings;
  if (headless) settings.insert(settings.rfind("</oor:items>"), kHeadlessSettings);
  std::string version = OfficeVersion(program_dir);
  if (!version.empty()) {
    settings.insert(settings.rfind("</oor:items>"),
                    "<item oor:path=\"/org.openoffice.Setup/Product\"><prop "
                    "oor:name=\"ooSetupLastVersion\" oor:op=\"fuse\"><value>" +
                        version + "</value></prop></item>\n");
  }
  const std::string user = profile_dir + "/user";
  if (!WriteFile(user, "registrymodifications.xcu", settings)) return false;
  std::string build_id = OfficeBuildId(program_dir);
  if (!build_id.empty()) WriteFile(user + "/extensions", "buildid", build_id + "\n");
  return true;
}

std::unique_ptr<OfficeProcess> OfficeProcess::Start(const OfficeStartOptions& options,
                                                    ProcessStarter& processes) {
  if (!ProgramRunnable(options.program_dir + "/soffice.bin")) return nullptr;

  RemoveAbandonedFolders(*CreateFileSystem());
  RemoveAbandonedPipeSockets();
  std::unique_ptr<OfficeProcess> office(new OfficeProcess);
  // The descriptor that the folder's removal will use is taken before the
  // folder exists: a run at the descriptor limit still removes it.
  if (!office->spare_descriptor_.Held()) return nullptr;
  const std::optional<std::u16string> folder = CreatePrivateFolder(kOfficeFolder);
  if (!folder) return nullptr;
  // From here the folder goes with `office` when the start fails.
  office->temp_dir_ = Utf8FromUtf16(*folder);
  office->pipe_name_ = "ormi_" + std::to_string(ThisProcessId()) + "_" + RandomSuffix();
  std::string profile_dir = office->temp_dir_ + "/profile";
  if (!SeedProfile(profile_dir, options.program_dir, !options.visible)) return nullptr;

  ChildStart start;
  start.arguments = CommandLine(options, office->ProfileUrl(), office->pipe_name_);
  // The office's own temporary files go into the run's folder too, so that
  // they go with it even when the office has to be ended by force.
  start.environment = {{"TMPDIR", office->temp_dir_}};
  start.memory_limit = kOfficeMemoryLimit;
  start.ends_with_ormi = !options.may_outlive_ormi;
  office->child_ = processes.Start(start);
  if (!office->child_) return nullptr;
  WriteRecord(office->temp_dir_, kOfficePidFile, std::to_string(office->Pid()) + "\n");
  // The connection pipe's socket is known before the office makes it.
  office->sockets_.push_back(kPipeSocketPrefix + std::to_string(ThisUserId()) + "_" +
                             office->pipe_name_);
  WriteRecord(office->temp_dir_, kOfficeSocketsFile, office->sockets_[0] + "\n");
  office->child_->RemoveAtOrmiEnd(office->sockets_);
  return office;
}

OfficeProcess::~OfficeProcess() {
  if (left_running_) return;
  Kill();
  spare_descriptor_.Release();
  try {
    if (!temp_dir_.empty()) RemoveFolderTree(Utf16FromUtf8(temp_dir_));
  } catch (const std::exception&) {
    // No memory left for the names: the next run removes the folder.
  }
}

// The profile as a file URL: the run's folder comes from mkdtemp, so it holds
// only characters that need no escaping.
std::string OfficeProcess::ProfileUrl() const { return "file://" + temp_dir_ + "/profile"; }

bool OfficeProcess::Running() { return child_ && child_->Running(); }

bool OfficeProcess::ExitedCleanly() const { return child_ && child_->ExitedCleanly(); }

bool OfficeProcess::WaitForExit(std::chrono::milliseconds timeout) {
  return !child_ || child_->WaitFor(timeout);
}

void OfficeProcess::Kill() {
  if (!child_) return;
  child_->KillGroup();
  for (const std::string& path : sockets_) RemoveFile(path);
  sockets_.clear();
}

void OfficeProcess::RecordSockets() {
  if (!child_) return;
  for (const std::string& path : LocalSocketsHeldBy(child_->Id(), kPipeSocketPrefix)) {
    if (std::find(sockets_.begin(), sockets_.end(), path) == sockets_.end())
      sockets_.push_back(path);
  }
  std::string lines;
  for (const std::string& path : sockets_) lines += path + "\n";
  WriteRecord(temp_dir_, kOfficeSocketsFile, lines);
  child_->RemoveAtOrmiEnd(sockets_);
}

void OfficeProcess::LeaveRunning() {
  left_running_ = true;
  if (child_) child_->Release();
}

bool ProfileOfEndedRun(const std::string& profile_url) {
  constexpr std::string_view kScheme = "file://", kProfile = "/profile";
  if (profile_url.size() <= kScheme.size() + kProfile.size() ||
      profile_url.compare(0, kScheme.size(), kScheme) != 0 ||
      profile_url.compare(profile_url.size() - kProfile.size(), kProfile.size(), kProfile) != 0) {
    return false;
  }
  const std::string folder =
      profile_url.substr(kScheme.size(), profile_url.size() - kScheme.size() - kProfile.size());
  const std::size_t slash = folder.rfind('/');
  if (slash == std::string::npos) return false;
  const ProcessId run = PrivateFolderMaker(Utf16FromUtf8(folder.substr(slash + 1)), kOfficeFolder);
  if (run <= 0 || run == ThisProcessId() || ProcessAlive(run)) return false;
  // The run has ended; its office may not have (left open for the user).
  if (const std::optional<EntryFacts> facts = FactsOfEntry(folder)) {
    if (!facts->owned_by_this_user) return false;
    if (ProcessAlive(RecordedOffice(*CreateFileSystem(), Utf16FromUtf8(folder)))) return false;
  }
  return !ProcessRunningWith(kProfileArgument + profile_url);
}

struct OfficeWatchdog::State {
  std::mutex mutex;
  std::condition_variable cancelled_signal;
  bool cancelled = false;
  std::thread thread;
};

OfficeWatchdog::OfficeWatchdog(ProcessId office, std::chrono::milliseconds timeout)
    : state_(std::make_shared<State>()) {
  if (office <= 0) return;
  std::shared_ptr<State> state = state_;
  state_->thread = std::thread([state, office, timeout] {
    std::unique_lock<std::mutex> lock(state->mutex);
    if (!state->cancelled_signal.wait_for(lock, timeout, [&] { return state->cancelled; })) {
      KillProcessGroup(office);
    }
  });
}

OfficeWatchdog::~OfficeWatchdog() {
  {
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->cancelled = true;
  }
  state_->cancelled_signal.notify_all();
  if (state_->thread.joinable()) state_->thread.join();
}

}  // namespace ormi
