// DOS programs run in DOSBox. DOSBox reads each -c string, and the path in a MOUNT
// command, as DOS command text through its batch interpreter: a quote, a %, a
// redirection or a line break there would change what it does. So no host name ever
// reaches that text. C: is a private folder of ours holding one link to the program's
// folder, and the program is started by its DOS name, which must be the host file's own
// name and is refused when it holds a character DOSBox would read as more than a name.
#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace dos {

// A private folder (mkdtemp: letters and digits after a fixed prefix) with a link "c" to
// the folder DOSBox mounts as C:. Removed, link first, with the object.
class DosBoxDrive {
 public:
  // Null, and the reason, when the folder cannot be made or its path is not plain.
  static std::unique_ptr<DosBoxDrive> Make(const std::string& folder, std::string& error);
  ~DosBoxDrive();
  DosBoxDrive(const DosBoxDrive&) = delete;
  DosBoxDrive& operator=(const DosBoxDrive&) = delete;

  // The link: what DOSBox mounts.
  const std::string& MountPath() const { return link_; }

 private:
  DosBoxDrive(std::string folder, std::string link) : folder_(std::move(folder)), link_(std::move(link)) {}
  std::string folder_, link_;
};

// A word DOSBox's shell reads as it stands: no blank or control byte, none of % " < > |.
bool PlainForDosBox(std::string_view word);

// A path DOSBox's MOUNT reads as it stands, unquoted: absolute, letters, digits, / . _ -.
bool PlainMountPath(std::string_view path);

// dosbox -noautoexec -exit -c "MOUNT C <mount_path>" -c "C:" -c "CALL C:\<program> <args>"
// -c "EXIT": the user's own [autoexec] is skipped (it could mount another C:), CALL
// brings a batch file back to EXIT. program and args must be plain (see above).
std::vector<std::string> DosBoxArguments(const std::string& dosbox, const std::string& mount_path,
                                         std::string_view program, const std::vector<std::string>& args);

}  // namespace dos
