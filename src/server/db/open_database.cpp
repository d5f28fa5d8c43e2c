#include "server/db/open_database.h"

#include "server/db/postgres_database.h"
#include "server/db/sqlite_database.h"

namespace server::db {

bool isPostgresUrl(std::string_view location) {
  return location.starts_with("postgresql://") || location.starts_with("postgres://");
}

std::unique_ptr<Database> openDatabase(const std::string& location, OpenMode mode) {
  if (isPostgresUrl(location)) return PostgresDatabase::open(location, mode);
  return SqliteDatabase::open(location, mode);
}

std::string redactedLocation(const std::string& location) {
  if (!isPostgresUrl(location)) return location;
  // scheme://user:password@host...: the password runs from the first ':' after the scheme to
  // the '@' that ends the user part.
  std::string out = location;
  size_t start = out.find("://") + 3;
  size_t at = out.find('@', start);
  size_t slash = out.find('/', start);
  if (at != std::string::npos && (slash == std::string::npos || at < slash)) {
    size_t colon = out.find(':', start);
    if (colon != std::string::npos && colon < at)
      out = out.replace(colon + 1, at - colon - 1, "***");
  }
  // ...?password=secret&...
  size_t query = out.find('?');
  for (size_t p = query; p != std::string::npos && p < out.size(); p = out.find('&', p + 1)) {
    if (out.compare(p + 1, 9, "password=") != 0) continue;
    size_t value = p + 10;
    size_t end = out.find('&', value);
    out.replace(value, (end == std::string::npos ? out.size() : end) - value, "***");
  }
  return out;
}

}  // namespace server::db
