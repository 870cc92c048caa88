#pragma once
// The program folder and the settings file beside it (an INI file).

#include <chrono>
#include <functional>
#include <string>
#include <utility>
#include <vector>

// Folder of the running program with its trailing "/", so that a file name can be
// appended directly; empty when it cannot be found.
std::string rg_QuYunXingMuLu();

namespace settings {
// Makes rg_QuYunXingMuLu answer folder instead (tests give each process a
// folder of its own); an empty text restores the program's folder.
void OverrideProgramFolder(const std::string& folder);
}  // namespace settings

// One key of an INI file. The default comes back when the file, the section or the
// key is missing, and when the file cannot be read or is no regular file (a FIFO is
// never waited on); an empty file name, section or key gives the empty text. Values
// longer than 10239 characters are cut there.
std::string rg_DuPeiZhiXiang(const std::string& file, const std::string& section, const std::string& key,
                             const std::string& default_value);

// Writes one key, creating the file and the section when needed (settings::WriteValues
// with one key). Returns 1 on success, 0 on failure.
int rg_XiePeiZhiXiang(const std::string& file, const std::string& section, const std::string& key,
                      const std::string& value);

namespace settings {

// Writes several keys of one section, in order, as one change: one read of the file
// and one write of all of it, under a lock that other threads and other processes
// writing through here respect (a mutex of the process and flock on file + ".lock",
// made beside the file when the folder allows). Another process holding the lock file
// is waited for about 2 s; then nothing is written. The new text goes to a temporary
// file of its own name, readable by the owner only, that is synced and then renamed
// over the file. When the folder refuses the temporary file, or the disk is full (its
// write, sync or close fails with ENOSPC, EDQUOT or EFBIG), the file that was read is
// rewritten in place and made owner-only, if it is a regular file of the user's (a
// link to one will do); a rewrite that does not fit leaves the old text whole.
// Nothing is written when a name is empty, a value holds a line break, or the file is
// there but cannot be read (or is no regular file): its content is never lost.
// Returns 1 when written, 0 otherwise.
int WriteValues(const std::string& file, const std::string& section,
                const std::vector<std::pair<std::string, std::string>>& values);

// Called by WriteValues, for tests that stage two writers or a full disk: `waiting`
// when a writer finds the lock taken, before it waits; `holding` once a writer has
// read the file and before it writes, with the lock held; `temporary_write_error`
// before the temporary file is written: an errno it gives makes that write fail with
// it (0 writes). Empty functions call nothing.
struct WriteHooks {
  std::function<void()> waiting;
  std::function<void()> holding;
  std::function<int()> temporary_write_error;
};
void SetWriteHooksForTests(WriteHooks hooks);

// How long a writer waits for the lock file, and a reader or maker of the key for the
// key's lock, while another process holds it (2 s unless a test sets it).
void SetLockWaitForTests(std::chrono::milliseconds wait);

// A write past the file-size limit the process was started under (ulimit -f) then
// fails with EFBIG, which WriteValues takes as a full disk, instead of ending the
// process: SIGXFSZ is ignored, unless the program chose a handler of its own. The
// client calls it at its start, before any thread.
void IgnoreFileSizeSignal();

// The remembered password never lies in the settings file in clear: it is sealed
// with AES-256-GCM under a random key of the user's own, kept outside the program
// folder in a file only the user can read (see KeyFilePath). A value written by an
// older version in clear is still read as it stands and replaced at the next write.
//
// The key is used only when it is a regular file of the user's (a link to one will
// do), which is checked on the open descriptor before anything is read or written.
// A missing key is made and an empty key file filled, synced before SealPassword
// returns; a file of any other length is never written. Anything else at its path (a
// folder, a device, a FIFO, a socket), a file of the wrong length, a key that cannot
// be read, one that cannot be made, or one whose lock another process holds for about
// 2 s, is left as it is: SealPassword then gives the empty text, so no password is
// remembered, and OpenPassword gives the empty text.
std::string SealPassword(const std::string& clear);
std::string OpenPassword(const std::string& stored);

// $BRENVO_KEY_FILE, else $XDG_CONFIG_HOME/brenvo/conf.key, else ~/.config/brenvo/conf.key;
// a relative XDG_CONFIG_HOME or HOME counts as unset. Empty when there is none.
std::string KeyFilePath();

// A base folder of the user's: the environment variable `variable` (XDG_CONFIG_HOME,
// XDG_CACHE_HOME), else $HOME/`under_home` (".config", ".cache"); a relative value
// counts as unset. Empty when neither is set to an absolute path.
std::string UserFolder(const char* variable, const char* under_home);

}  // namespace settings
