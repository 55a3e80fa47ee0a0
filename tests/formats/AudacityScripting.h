#pragma once

// Drives Audacity 3.2 (Debian's) through its scripting module, mod-script-pipe, in a HOME of its
// own, as a user who switched the module on would: Audacity reads one command per line from
// /tmp/audacity_script_pipe.to.<uid> and answers on /tmp/audacity_script_pipe.from.<uid>, each
// answer ending with a "BatchCommand finished: OK" (or "Failed!") line and an empty line.
//
// What it takes, found by running 3.2.4 under Xvfb:
// - The module loads only when audacity.cfg names it enabled (Module/mod-script-pipe=1) with the
//   path and modification time Audacity itself recorded for it (ModulePath, ModuleDateTime);
//   a module Audacity has not seen yet is recorded as new (4) and not loaded.
// - Audacity validates each plug-in it has not seen in a child process (`audacity --host`), and
//   that child loads the enabled scripting module too: it deletes and recreates the pipe files
//   while the main process waits on the old ones, and no command ever arrives. So a first start
//   with the module off scans and registers the plug-ins (as a user's first start does), and the
//   module is switched on for the second start, when nothing is new.
// - The server serves one client: when the client closes its end, it stops reading for good.
// - Commands that arrive before the project window exists are dropped (answered with a bare
//   newline), so the client asks until an answer comes before it sends the real commands.
// - The welcome dialog and the recovery dialog for the killed first start are modal and would
//   hold every command back: the first is switched off, the second's project list removed.
// - A command with a parameter Audacity cannot read opens a message box; commands here are the
//   ones `GetInfo: Type=Commands` lists, with their own parameter names.

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace veltrane::test
{
// A settings file in wxFileConfig's form (audacity.cfg, pluginregistry.cfg): "[group]" lines
// followed by "key=value" lines. Lines it is not asked to change are written back as read.
class SettingsFile
{
public:
    explicit SettingsFile (std::filesystem::path file); // empty when the file does not exist

    std::optional<std::string> get (const std::string& group, const std::string& key) const;
    void set (const std::string& group, const std::string& key, const std::string& value);
    void removeGroup (const std::string& group);
    // The groups holding key=value, such as the registry entry whose Path is a plug-in's URI.
    std::vector<std::string> groupsWith (const std::string& key, const std::string& value) const;
    void save() const;

private:
    struct Group
    {
        std::string name; // empty for the lines before the first group
        std::vector<std::string> lines;
    };
    Group* find (const std::string& name);
    const Group* find (const std::string& name) const;

    std::filesystem::path file;
    std::vector<Group> groups;
};

struct AudacitySetup
{
    std::filesystem::path audacity;  // the program
    std::filesystem::path lv2Folder; // given to Audacity as LV2_PATH
    std::filesystem::path home;      // HOME and XDG folders of every run; Audacity's projects go here too
};

// One run of Audacity. Stopped (SIGTERM, then SIGKILL) when destroyed; it also dies with this
// process, so no Audacity outlives a crashed or killed test.
class AudacityProcess
{
public:
    AudacityProcess (const AudacitySetup& setup, const std::string& logName);
    ~AudacityProcess();
    AudacityProcess (const AudacityProcess&) = delete;
    AudacityProcess& operator= (const AudacityProcess&) = delete;

    bool running();
    bool hasChildProcesses() const; // a plug-in validation under way
    bool crashed() const { return crashReport().has_value(); }
    void stop();
    std::string describeEnd(); // how it ended, and the last lines it printed
    pid_t id() const { return pid; }

private:
    std::optional<std::filesystem::path> crashReport() const;

    pid_t pid = -1;
    int status = 0;
    bool ended = false;
    std::filesystem::path home, log;
};

struct ScriptReply
{
    bool ok = false;
    std::string text; // what Audacity answered, the closing line included
};

// The client end of the scripting pipe of one running Audacity.
class ScriptingPipe
{
public:
    // Waits until the running Audacity answers commands. Throws when it exits or the deadline
    // passes first.
    ScriptingPipe (AudacityProcess& audacity, std::chrono::steady_clock::duration deadline);
    ~ScriptingPipe();
    ScriptingPipe (const ScriptingPipe&) = delete;
    ScriptingPipe& operator= (const ScriptingPipe&) = delete;

    // Sends one command and waits for its answer. Throws when none comes before the deadline
    // (Audacity then usually shows a dialog) or Audacity exits.
    ScriptReply run (const std::string& command, std::chrono::steady_clock::duration deadline);

private:
    void send (const std::string& command);
    void receive(); // appends what has arrived to pending

    AudacityProcess& audacity;
    int commands = -1, answers = -1;
    std::string pending;
};

// Prepares setup.home and runs Audacity once to scan the plug-ins, then switches the scripting
// module on. Throws, saying what went wrong, when the plug-in whose URI is given is not
// registered as valid and enabled, or the module was not found.
void prepareAudacityForScripting (const AudacitySetup& setup, const std::string& pluginUri,
                                  std::chrono::steady_clock::duration deadline);

// Serialises the runs of Audacity's scripting on this machine: the pipe names depend only on the
// user, so two runs at once would answer each other's commands.
class ScriptingPipeLock
{
public:
    explicit ScriptingPipeLock (std::chrono::steady_clock::duration deadline);
    ~ScriptingPipeLock();
    ScriptingPipeLock (const ScriptingPipeLock&) = delete;
    ScriptingPipeLock& operator= (const ScriptingPipeLock&) = delete;

private:
    int file = -1;
};
} // namespace veltrane::test
