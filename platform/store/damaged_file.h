#pragma once
// A progress file the store cannot trust: how it is recognised before SQLite touches it, and how it
// is moved aside ("<path>.damaged-YYYYMMDD-HHMMSS[-N]", with its -wal, -shm and -journal
// companions under the same new name plus their suffix), never overwritten nor deleted.
#include <cstdint>
#include <string>

namespace ll {

// True when something (a file, a directory, a dangling link) is at path, or it cannot be told.
bool pathExists(const std::string& path);

// What is wrong with the file's first bytes, read without SQLite, so that a file SQLite might take
// for an empty database (too short to hold a header) is never written over; "" when it looks like
// an SQLite database. `size` is the file's size in bytes.
std::string storeHeaderProblem(const std::string& file, uintmax_t size);

// SQLite's result codes that mean the file is damaged or no database, as opposed to one the game
// merely cannot use now.
bool isDamageCode(int rc);

// Renames file (and its companions) to a name no file has yet; `aside` receives the new name.
// False with `error` saying which rename failed.
bool moveDamagedAside(const std::string& file, std::string& aside, std::string& error);

} // namespace ll
