/*
 * Drives Audacity from tests on Linux through its scripting pipes. prepareAudacityForScripting
 * edits the settings files through SettingsFile, starts Audacity once so it registers the plug-in,
 * checks the registry entries, and turns on the scripting module. AudacityProcess runs Audacity as
 * a child, with HOME, the XDG folders and TMPDIR inside a test home. ScriptingPipe opens the two
 * per-user named pipes, probes until commands are answered, and then runs each command until its
 * closing "BatchCommand finished" line arrives. ScriptingPipeLock holds a per-user file lock
 * around a run and removes the pipe files afterwards. Every wait polls every 50 ms and fails at
 * its deadline, or sooner with Audacity's end description if it ended or left a crash report.
 */
#include "AudacityScripting.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace veltrane::test
{
namespace
{
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr auto pollInterval = std::chrono::milliseconds (50);
constexpr const char* scriptingModule = "mod-script-pipe";
// Each reply ends with this text, then a status such as OK, then a blank line; run and the
// constructor's probe both search for it.
constexpr const char* answerEnd = "BatchCommand finished: ";

fs::path configFolder (const fs::path& home) { return home / ".config" / "audacity"; }

// "to" names the pipe that carries commands and "from" the pipe that carries answers. The uid
// suffix makes both per user.
std::string pipePath (const char* direction)
{
    return "/tmp/audacity_script_pipe." + std::string (direction) + "." + std::to_string (getuid());
}

[[noreturn]] void fail (const std::string& what) { throw std::runtime_error (what); }

// Polls done until it holds, until stop says why waiting is pointless, or until the deadline.
template <typename Done, typename Stop>
void waitFor (const std::string& what, Clock::duration deadline, Done done, Stop stop)
{
    const auto end = Clock::now() + deadline;
    while (!done())
    {
        // stop is checked before the deadline, so a crash is reported as a crash rather than as a
        // timeout.
        if (auto reason = stop(); !reason.empty())
            fail ("while waiting for " + what + ": " + reason);
        if (Clock::now() >= end)
            fail ("gave up waiting for " + what + " after " +
                  std::to_string (std::chrono::duration_cast<std::chrono::seconds> (deadline).count()) + " s");
        std::this_thread::sleep_for (pollInterval);
    }
}

// Empty while Audacity is running without a crash report, so waitFor keeps waiting. Otherwise the
// end description becomes the failure reason.
std::string endedReason (AudacityProcess& audacity)
{
    return audacity.running() && !audacity.crashed() ? std::string{} : audacity.describeEnd();
}
} // namespace

// Lines before the first [name] header go into an unnamed leading group, and blank lines are
// dropped, so save writes the file back without them. A missing file leaves just that one empty
// group.
SettingsFile::SettingsFile (fs::path settings) : file (std::move (settings))
{
    groups.push_back ({});
    std::ifstream in (file);
    for (std::string line; std::getline (in, line);)
    {
        // A header is any line that begins with '[' and ends with ']'. "[]" makes a group with an
        // empty name, which save and removeGroup treat like the leading group.
        if (line.size() >= 2 && line.front() == '[' && line.back() == ']')
            groups.push_back ({line.substr (1, line.size() - 2), {}});
        else if (!line.empty())
            groups.back().lines.push_back (line);
    }
}

SettingsFile::Group* SettingsFile::find (const std::string& name)
{
    // Returns the first group of that name; with duplicate headers, the later groups are never
    // found.
    const auto found = std::find_if (groups.begin(), groups.end(), [&] (const Group& g) { return g.name == name; });
    return found == groups.end() ? nullptr : &*found;
}

const SettingsFile::Group* SettingsFile::find (const std::string& name) const
{
    // The const overload reuses the non-const search, which changes nothing.
    return const_cast<SettingsFile*> (this)->find (name);
}

// Matches on the "key=" prefix, so key "A" does not match the line "AB=1". Whatever follows the
// first '=' is returned, spaces included.
std::optional<std::string> SettingsFile::get (const std::string& group, const std::string& key) const
{
    if (const auto* g = find (group))
        for (const auto& line : g->lines)
            if (line.starts_with (key + "="))
                return line.substr (key.size() + 1);
    return std::nullopt;
}

// Replaces the first matching line in place, or appends a new one. A missing group is created at
// the end of the file.
void SettingsFile::set (const std::string& group, const std::string& key, const std::string& value)
{
    auto* g = find (group);
    if (g == nullptr)
        g = &groups.emplace_back (Group{group, {}});
    const auto entry = key + "=" + value;
    for (auto& line : g->lines)
        if (line.starts_with (key + "="))
        {
            line = entry;
            return;
        }
    g->lines.push_back (entry);
}

void SettingsFile::removeGroup (const std::string& group)
{
    // Groups with an empty name are never removed, so the leading group survives even when group
    // is "".
    std::erase_if (groups, [&] (const Group& g) { return !g.name.empty() && g.name == group; });
}

// Needs the whole line to equal "key=value" exactly. A group is listed once, even if that line
// appears in it more than once.
std::vector<std::string> SettingsFile::groupsWith (const std::string& key, const std::string& value) const
{
    std::vector<std::string> names;
    for (const auto& g : groups)
        if (std::find (g.lines.begin(), g.lines.end(), key + "=" + value) != g.lines.end())
            names.push_back (g.name);
    return names;
}

void SettingsFile::save() const
{
    // Creates the config folder, so a fresh test home can be written to.
    fs::create_directories (file.parent_path());
    std::ofstream out (file, std::ios::trunc);
    for (const auto& g : groups)
    {
        if (!g.name.empty())
            out << '[' << g.name << "]\n";
        for (const auto& line : g.lines)
            out << line << '\n';
    }
    // The stream state is checked once after all writes, so a failure to open the file or any
    // failed write fails the save.
    if (!out)
        fail ("cannot write " + file.string());
}

AudacityProcess::AudacityProcess (const AudacitySetup& setup, const std::string& logName)
    : home (setup.home), log (setup.home / logName)
{
    // Everything the child needs is made before the fork.
    const auto folder = setup.home.string(), config = folder + "/.config", data = folder + "/.local/share",
               cache = folder + "/.cache";
    // After the fork the child only sets its environment, changes directory, redirects output and
    // execs, all from strings built above.
    pid = fork();
    if (pid == 0)
    {
        // The child is killed if the test process dies, so Audacity does not outlive it.
        prctl (PR_SET_PDEATHSIG, SIGKILL);
        // Points HOME and the XDG folders into the test home, so Audacity reads the config
        // prepared there.
        setenv ("HOME", folder.c_str(), 1);
        setenv ("XDG_CONFIG_HOME", config.c_str(), 1);
        setenv ("XDG_DATA_HOME", data.c_str(), 1);
        setenv ("XDG_CACHE_HOME", cache.c_str(), 1);
        setenv ("LV2_PATH", setup.lv2Folder.c_str(), 1);
        setenv ("TMPDIR", folder.c_str(), 1); // its crash reports, if any
        // Audacity also searches ./lv2 for bundles, and a plain file there makes lilv crash at
        // start (a source checkout has one): start it where nothing else is.
        if (chdir (folder.c_str()) != 0)
            _exit (126);
        // GTK's warnings about the bare X server go to the log, shown only when a step fails.
        const int out = open (log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // If the log cannot be opened, output stays on the inherited stdout and stderr.
        if (out >= 0)
            dup2 (out, STDOUT_FILENO), dup2 (out, STDERR_FILENO);
        execl (setup.audacity.c_str(), setup.audacity.c_str(), (char*)nullptr);
        // Exit codes 126 (chdir failed) and 127 (exec failed) later show up in describeEnd as the
        // exit status.
        _exit (127);
    }
    if (pid < 0)
        fail (std::string ("cannot start Audacity: ") + std::strerror (errno));
}

AudacityProcess::~AudacityProcess() { stop(); }

bool AudacityProcess::running()
{
    // The child is reaped without blocking. ended then stays true and status is kept, since a pid
    // cannot be waited for twice.
    if (!ended && waitpid (pid, &status, WNOHANG) == pid)
        ended = true;
    return !ended;
}

bool AudacityProcess::hasChildProcesses() const
{
    // Field 4 of /proc/PID/stat is the parent's id; the name before it may hold spaces.
    for (const auto& entry : fs::directory_iterator ("/proc"))
    {
        std::ifstream stat (entry.path() / "stat");
        std::string text;
        if (!std::getline (stat, text))
            continue;
        // rfind finds the last ')', so a process name containing spaces or ')' does not shift the
        // fields.
        const auto nameEnd = text.rfind (')');
        if (nameEnd == std::string::npos)
            continue;
        std::istringstream fields (text.substr (nameEnd + 1));
        std::string state;
        pid_t parent = 0;
        // The fields after the name are the state and then the parent id. Zombie children are not
        // counted, so only children still running keep the first start waiting.
        if (fields >> state >> parent && parent == pid && state != "Z")
            return true;
    }
    return false;
}

std::optional<fs::path> AudacityProcess::crashReport() const
{
    // After a crash Audacity writes a debug report folder into TMPDIR (its HOME here) and waits
    // in a dialog offering to send it.
    const auto name = "Audacity_dbgrpt-" + std::to_string (pid) + "-";
    // The report folder name begins with this child's pid, so folders left by earlier processes
    // are not matched.
    for (const auto& entry : fs::directory_iterator (home))
        if (entry.path().filename().string().starts_with (name))
            return entry.path();
    return std::nullopt;
}

void AudacityProcess::stop()
{
    if (!running())
        return;
    // SIGTERM comes first, to give Audacity up to 15 s to close on its own.
    kill (pid, SIGTERM);
    const auto end = Clock::now() + std::chrono::seconds (15);
    while (running() && Clock::now() < end)
        std::this_thread::sleep_for (pollInterval);
    if (running())
    {
        // After that it is killed, and the blocking waitpid collects its status.
        kill (pid, SIGKILL);
        waitpid (pid, &status, 0);
        ended = true;
    }
}

std::string AudacityProcess::describeEnd()
{
    const auto report = crashReport();
    // A crash report takes precedence over the exit status, because a crashed Audacity may still
    // be running in its dialog.
    std::string text = report                 ? "Audacity crashed (" + report->string() + ")"
                       : running()            ? "Audacity is still running"
                       : WIFEXITED (status)   ? "Audacity exited with status " + std::to_string (WEXITSTATUS (status))
                       : WIFSIGNALED (status) ? "Audacity ended by signal " + std::to_string (WTERMSIG (status))
                                              : "Audacity ended";
    std::ifstream in (log);
    std::deque<std::string> last;
    // Keeps the last 20 non-empty lines, leaving out GTK's Gdk-CRITICAL noise.
    for (std::string line; std::getline (in, line);)
        if (!line.empty() && line.find ("Gdk-CRITICAL") == std::string::npos)
        {
            last.push_back (line);
            if (last.size() > 20)
                last.pop_front();
        }
    if (!last.empty())
        text += "; it printed:";
    for (const auto& line : last)
        text += "\n  " + line;
    return text;
}

ScriptingPipe::ScriptingPipe (AudacityProcess& running, Clock::duration deadline) : audacity (running)
{
    // A pipe file left by an earlier run has no reader: opening it without blocking fails until
    // this Audacity has made its own and opened it.
    const auto commandPipe = pipePath ("to");
    waitFor (
        "Audacity to open its scripting pipe " + commandPipe, deadline,
        [&]
        {
            // A non-blocking open for writing on a FIFO fails while no reader has it open, so
            // success means Audacity is reading this pipe.
            commands = open (commandPipe.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            return commands >= 0;
        },
        [&] { return endedReason (audacity); });
    // Switching back to blocking mode lets send write a whole command at once.
    fcntl (commands, F_SETFL, fcntl (commands, F_GETFL) & ~O_NONBLOCK);
    // Answers stay non-blocking, so receive never stalls a wait loop.
    answers = open (pipePath ("from").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (answers < 0)
        fail ("cannot open " + pipePath ("from") + ": " + std::strerror (errno));

    // Until its project window exists, Audacity drops each command and answers a bare newline.
    // A numbered message is sent each second until one comes back; commands run in order, so
    // once the last one has, nothing sent before it is still to be answered.
    int probe = 0;
    auto nextProbe = Clock::now();
    waitFor (
        "Audacity to answer on its scripting pipe", deadline,
        [&]
        {
            if (Clock::now() >= nextProbe)
            {
                send ("Message: Text=ready" + std::to_string (++probe));
                nextProbe = Clock::now() + std::chrono::seconds (1);
            }
            receive();
            // The buffer must end with the latest probe's answer, then the finished line with OK
            // and a blank line. Answers to earlier probes are passed over.
            return pending.ends_with ("ready" + std::to_string (probe) + "\n" + answerEnd + "OK\n\n");
        },
        [&] { return endedReason (audacity); });
    // Clearing the buffer keeps probe answers from being taken as the first command's reply.
    pending.clear();
}

void ScriptingPipe::send (const std::string& command)
{
    const auto line = command + "\n";
    // A short write counts as a failure, and the message appends why Audacity may have ended.
    if (write (commands, line.data(), line.size()) != (ssize_t)line.size())
        fail ("cannot send \"" + command + "\": " + std::strerror (errno) + "; " + endedReason (audacity));
}

void ScriptingPipe::receive()
{
    char buffer[4096];
    pollfd wait{answers, POLLIN, 0};
    // Zero timeout: each call reads at most 4096 bytes that are already waiting and never blocks.
    if (poll (&wait, 1, 0) > 0)
        if (const auto got = read (answers, buffer, sizeof (buffer)); got > 0)
            pending.append (buffer, (size_t)got);
}

ScriptingPipe::~ScriptingPipe()
{
    if (commands >= 0)
        close (commands);
    if (answers >= 0)
        close (answers);
}

ScriptReply ScriptingPipe::run (const std::string& command, Clock::duration deadline)
{
    send (command);
    std::optional<ScriptReply> reply;
    waitFor (
        "Audacity's answer to \"" + command + "\" (a dialog may be open: see the screenshot)", deadline,
        [&]
        {
            receive();
            // Uses the first finished line in the buffer, since commands are answered in order.
            const auto closing = pending.find (answerEnd);
            const auto end = closing == std::string::npos ? closing : pending.find ("\n\n", closing);
            if (end == std::string::npos)
                return false;
            reply =
                ScriptReply{pending.compare (closing + std::strlen (answerEnd), 2, "OK") == 0, pending.substr (0, end)};
            // Drops this reply and its blank line, keeping any bytes that belong to later replies.
            pending.erase (0, end + 2);
            return true;
        },
        [&] { return endedReason (audacity); });
    // reply always holds a value here, because waitFor returns only once done has set it; every
    // other outcome throws.
    return *reply;
}

void prepareAudacityForScripting (const AudacitySetup& setup, const std::string& pluginUri, Clock::duration deadline)
{
    const auto config = configFolder (setup.home);
    const auto projects = setup.home / "projects";
    fs::create_directories (projects);
    {
        SettingsFile settings (config / "audacity.cfg");
        settings.set ("Directories", "TempDir", projects.string()); // not /var/tmp/audacity-<user>
        settings.save();
    }

    // The first start: Audacity scans, validates each new plug-in in a child process and saves
    // the registry when all are done.
    {
        // The first start has its own log and is stopped at the end of this scope, before the
        // registry is read.
        AudacityProcess first (setup, "audacity-scan.log");
        waitFor (
            "Audacity's first start to register " + pluginUri, deadline,
            [&]
            {
                // Re-reads the registry on every poll. Waiting also for no child processes ensures
                // validation has ended before the start is stopped.
                return !SettingsFile (config / "pluginregistry.cfg").groupsWith ("Path", pluginUri).empty() &&
                       !first.hasChildProcesses();
            },
            [&] { return endedReason (first); });
        first.stop();
    }

    const SettingsFile registry (config / "pluginregistry.cfg");
    // Every registry group whose Path is the plug-in must have both Valid=1 and Enabled=1.
    for (const auto& entry : registry.groupsWith ("Path", pluginUri))
        if (registry.get (entry, "Valid") != "1" || registry.get (entry, "Enabled") != "1")
            fail ("Audacity registered " + pluginUri + " as Valid=" + registry.get (entry, "Valid").value_or ("?") +
                  " Enabled=" + registry.get (entry, "Enabled").value_or ("?") + " (" +
                  (config / "pluginregistry.cfg").string() + ")");

    SettingsFile settings (config / "audacity.cfg");
    // These entries are read from the settings as the first start left them; without them the
    // module cannot be switched on.
    if (!settings.get ("ModulePath", scriptingModule) || !settings.get ("ModuleDateTime", scriptingModule))
        fail (std::string ("Audacity found no ") + scriptingModule + " module (Debian's audacity package ships it)");
    settings.set ("Module", scriptingModule, "1");
    settings.set ("GUI", "ShowSplashScreen", "0");
    // WAV exports as 32-bit float (libsndfile's SF_FORMAT_FLOAT for SF_FORMAT_WAV), so what the
    // plug-in wrote reaches the file without rounding or dither.
    settings.set ("FileFormats/ExportFormat_SF1_Type", "WAV_10000", "6");
    // The killed first start left its empty project behind for recovery: forget it.
    settings.removeGroup ("ActiveProjects");
    settings.save();
    // Empties the projects folder, so the next start finds nothing to recover.
    for (const auto& leftover : fs::directory_iterator (projects))
        fs::remove_all (leftover.path());
}

ScriptingPipeLock::ScriptingPipeLock (Clock::duration deadline)
{
    const auto path = "/tmp/audacity_script_pipe.lock." + std::to_string (getuid());
    // The lock file is per user, like the pipe names it guards.
    file = open (path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (file < 0)
        fail ("cannot open " + path + ": " + std::strerror (errno));
    waitFor (
        "another run of Audacity's scripting on this machine to finish (" + path + ")", deadline,
        [&] { return flock (file, LOCK_EX | LOCK_NB) == 0; }, [] { return std::string{}; });
}

ScriptingPipeLock::~ScriptingPipeLock()
{
    // The pipe files are Audacity's, made for this run: leave /tmp as it was.
    for (const auto* direction : {"to", "from"})
    {
        struct stat info
        {
        };
        const auto path = pipePath (direction);
        // lstat does not follow links, and only FIFOs owned by this user are removed.
        if (lstat (path.c_str(), &info) == 0 && S_ISFIFO (info.st_mode) && info.st_uid == getuid())
            unlink (path.c_str());
    }
    if (file >= 0)
        close (file);
}
} // namespace veltrane::test
