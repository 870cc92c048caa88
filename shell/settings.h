#pragma once
// The program folder and the settings file beside it (an INI file).

#include <string>

// Folder of the running program with its trailing "/", so that a file name can be
// appended directly; empty when it cannot be found.
std::string rg_QuYunXingMuLu();

namespace settings {
// Makes rg_QuYunXingMuLu answer folder instead (tests give each process a
// folder of its own); an empty text restores the program's folder.
void OverrideProgramFolder(const std::string& folder);
}  // namespace settings

// One key of an INI file. The default comes back when the file, the section or the
// key is missing; an empty file name, section or key gives the empty text. Values
// longer than 10239 characters are cut there.
std::string rg_DuPeiZhiXiang(const std::string& file, const std::string& section, const std::string& key,
                             const std::string& default_value);

// Writes one key, creating the file and the section when needed. The file is
// readable by its owner only. Returns 1 on success, 0 on failure.
int rg_XiePeiZhiXiang(const std::string& file, const std::string& section, const std::string& key,
                      const std::string& value);

namespace settings {

// The remembered password never lies in the settings file in clear: it is sealed
// with AES-256-GCM under a random key of the user's own, kept outside the program
// folder in a file only the user can read (see KeyFilePath). A value written by an
// older version in clear is still read as it stands and replaced at the next write.
std::string SealPassword(const std::string& clear);
std::string OpenPassword(const std::string& stored);

// $BRENVO_KEY_FILE, else $XDG_CONFIG_HOME/brenvo/conf.key, else ~/.config/brenvo/conf.key.
std::string KeyFilePath();

}  // namespace settings
