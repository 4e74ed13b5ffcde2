#pragma once
// The conversion loop of the file enciphering dialog, without the dialog: each
// chosen file is read whole, run through the file cipher with the given key and
// written whole into the target folder. Enciphering and deciphering are the
// same operation; the direction only changes the texts.
//
// The destination is the target folder joined with the source's file name, with
// "$" appended unless keepName is set (in both directions). Failures are logged
// per file and the loop goes on: an empty or unreadable source is skipped and
// nothing is written for it; a failed write leaves any file of that name as it
// was (temporary file + rename).

#include <functional>
#include <string>
#include <vector>

struct FileCryptRequest {
    std::vector<std::string> sources;
    std::string targetDir;
    bool keepName = false;
    bool encipher = true;
    std::string key;
};

class FileCryptLoop {
public:
    // Appends text to the dialog's log (the texts carry their own line breaks).
    std::function<void(const std::string& text)> log;
    // Before converting file i (1-based) of n: "Encrypting: <path>" or "Decrypting: <path>".
    std::function<void(int i, int n, const std::string& text)> progress;

    // Returns the number of files written.
    int Run(const FileCryptRequest& request) const;

    static std::string Destination(const std::string& targetDir, const std::string& source, bool keepName);
};
