#pragma once
// The store of the guest's saved items: one small file per item in the save directory the
// Java side reports (TheThirdParty::getSdPath), named key + device IMEI + "2154.jar", so
// that a save does not follow the card to another phone; with no save directory, the
// settings store under the bare key. A singleton made on first use and kept until the
// process ends (destroyInstance() lets tests start over). Main thread only.
//
// A save replaces the file atomically (temporary file in the same directory, fsync'ed,
// renamed over the old one): an interrupted save leaves the old value, never a truncated
// file that would read back as nothing.
//
// An item that cannot be a stored value (a folder or other non-file under its name, or a
// file larger than kMaxItemBytes) reads as nothing and is first moved aside (one log
// line), so the next save can write the item again without destroying what lay there.
// Callers that find a value they cannot use move it aside the same way (moveAside).
//
// Several items that belong together are saved as one set (saveFiles): after a crash at
// any moment they hold all the old values or all the new ones. The store finishes or
// drops an interrupted set, and clears the temporary files a crash left, when it is made
// (at start-up), before anything is read.

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

class WRFileUtils {
public:
    static WRFileUtils* getInstance();
    static void destroyInstance();

    // No stored item is longer (an enciphered number is 32 characters).
    static constexpr std::size_t kMaxItemBytes = 4096;

    // The stored value, or "" when there is none (a missing or unreadable file is logged).
    std::string getFileByName(const std::string& key);
    // Stores the value; `mode` is a C open mode: "w"/"w+" (and their "b" forms) replace the
    // value, "a"/"a+" append to it. False, with a log line, when it cannot be stored (the
    // old value then stays), for another mode, or for a key that is not a plain name.
    bool saveFile(const std::string& key, const std::string& value, const std::string& mode);
    // Stores the values of several items as one set. Each new value is written beside
    // its item first (the item's file + ".new"), then the commit record naming the set's
    // keys ("set-commit" + IMEI + "2154.jar"), which is the commit; then every new value
    // replaces its item and the record goes. The items' names and contents are those of
    // saveFile. False (logged) when the set was not committed: the old values then stay,
    // all of them. With no save directory the values go to the settings store one by one.
    using Items = std::vector<std::pair<std::string, std::string>>;
    bool saveFiles(const Items& items);
    // Whether anything is stored under the key (a file, or a value in the settings store).
    bool hasFile(const std::string& key);
    // Moves the stored item out of the way, logging `reason` in one line: the file is
    // renamed to its name + ".bad" (".bad.2", ... when taken); a value of the settings
    // store is copied to the key + ".bad". False (logged) when nothing could be moved.
    bool moveAside(const std::string& key, const std::string& reason);

    // The save directory with "/" appended, or "" when there is none.
    const std::string& getSdPath() const { return m_sdPath; }
    // The IMEI as it goes into file names.
    const std::string& getImei() const { return m_imei; }
    // An IMEI as it may go into a file name: unchanged when it holds no "/", no ".." and no
    // zero byte (so existing saves keep opening); otherwise "~" and its bytes in hexadecimal.
    static std::string fileSafeImei(const std::string& imei);

private:
    WRFileUtils();
    // The item's file, or "" when the key is not a plain name.
    std::string pathFor(const std::string& key) const;
    std::string commitRecordPath() const;
    // Start-up: completes a set whose commit record exists, drops the new values of one
    // that has none, removes temporary files of our items.
    void finishInterruptedSet();
    void clearTemporaries(bool keepNewValues);
    // Puts each listed item's new value in place; false when one could not be moved.
    bool applySet(const std::vector<std::string>& keys);

    std::string m_sdPath;
    std::string m_imei;
};
