#pragma once
// Making the identity files of an installation from a small text description
// (the tool that ships with the sample installation, and the tests).
//
// Description, one entry per line; blank lines and lines starting with '#'
// are ignored, blanks around fields are dropped:
//
//   installation: <identity key>
//   manufacturer: <identity key>; <id>; <name>; <password>
//
// "installation" names the record of this installation (ident.dat); every
// "manufacturer" line is one record of the table (idents.dat$), in file order.

#include "app/core/ManufacturerIdentity.h"

#include <filesystem>
#include <string>
#include <string_view>

struct IdentityDescription {
    std::string installationKey;
    ManufacturerTable table;
};

// False with *error (line number and reason) for a malformed description.
bool ParseIdentityDescription(std::string_view text, IdentityDescription& out, std::string* error);

// The bytes of the two files.
std::string MakeIdentFile(const std::string& installationKey);
// Framed table, enciphered under the first 16 bytes of fileKey.
std::string MakeIdentsFile(const ManufacturerTable& table, const std::string& fileKey);

// Writes both files into dir (each written whole or not at all).
bool WriteIdentityFiles(const std::filesystem::path& dir, const IdentityDescription& d, const std::string& fileKey,
                        std::string* error);
// Reads both files of dir back; true when they hold exactly the description.
// *error says what differs.
bool CheckIdentityFiles(const std::filesystem::path& dir, const IdentityDescription& d, const std::string& fileKey,
                        std::string* error);
