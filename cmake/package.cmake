# The Debian package of both programs (`make package`: cpack -G DEB in a Release build):
# loctaly_<version>_<arch>.deb in the build directory, of what the install rules install, the
# programs stripped, its dependencies found by dpkg-shlibdeps in the libraries they link.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME loctaly)
set(CPACK_PACKAGE_VENDOR "loctaly authors")
set(CPACK_PACKAGE_CONTACT "loctaly authors <loctaly-dev@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
  "measure COBOL source code: lines, comments, statements and verbs")
set(CPACK_PACKAGE_DESCRIPTION [=[
loctaly measures the programs of one directory into a fixed-layout report,
one line per program: all lines, valid lines, comment lines and statements,
with the count of each of the 51 statement verbs on request.
.
loctaly-scan measures a whole code base, a tree of programs and copybooks, in
parallel, and writes a row per file, per directory, per copybook or the totals
as a table, CSV, JSON, Markdown or an HTML page with charts. It reads fixed and
free format, lists the copybooks each program names, finds files that are
copies of each other and compares two measurements.]=])
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://www.example.org/loctaly.html)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)
