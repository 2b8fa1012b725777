// Points the user's config and data folders at a fresh temporary folder for
// the life of the object, so that tests never read or write the real ones.
#pragma once
#include <string>

class TempXdgHome {
 public:
  TempXdgHome();
  ~TempXdgHome();
  TempXdgHome(const TempXdgHome&) = delete;
  TempXdgHome& operator=(const TempXdgHome&) = delete;

  const std::string& root() const { return root_; }
  std::string config() const { return root_ + "/config"; }
  std::string data() const { return root_ + "/data"; }

 private:
  std::string root_;
  std::string oldConfig_, oldData_;
  bool hadConfig_ = false, hadData_ = false;
};

// Reads a whole file as text ("" when missing).
std::string ReadTextFile(const std::string& path);
// Writes a whole file, making its folders.
void WriteTextFile(const std::string& path, const std::string& text);
