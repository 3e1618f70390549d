/*
 * Moves bytes between memory, files and other streams. The base class builds its exact reads and
 * writes, copying and size query on the Read, Write and Seek of the derived classes. Memory
 * streams keep their bytes in data_ and their place in position_, which may lie beyond the end;
 * file streams leave the place to the descriptor they own.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/core/Classes.h"

Int64 TStream::GetSize() {
  // The size is found by going to the end, so the old position is noted first and restored after.
  Int64 pos = Seek(0, soCurrent);
  Int64 size = Seek(0, soEnd);
  Seek(pos, soBeginning);
  return size;
}
void TStream::SetSize(Int64 NewSize) { (void)NewSize; }

void TStream::ReadBuffer(void* Buffer, Int64 Count) {
  // Read may return less than asked; here that is an error, though the bytes it did get have been
  // consumed.
  if (Count > 0 && Read(Buffer, Count) != Count) throw EReadError("Stream read error");
}
void TStream::WriteBuffer(const void* Buffer, Int64 Count) {
  if (Count > 0 && Write(Buffer, Count) != Count) throw EWriteError("Stream write error");
}
Int64 TStream::CopyFrom(TStream* Source, Int64 Count) {
  // Zero means the whole source from its start; another Count copies from where the source stands.
  if (Count == 0) {
    Source->SetPosition(0);
    Count = Source->GetSize();
  }
  Int64 done = 0;
  char buf[65536];
  while (done < Count) {
    // Copies in pieces of at most 65536 bytes: 100000 goes as 65536 and 34464. If the source ends
    // early ReadBuffer raises, and the pieces already written stay written.
    Int64 n = std::min<Int64>(Count - done, static_cast<Int64>(sizeof buf));
    Source->ReadBuffer(buf, n);
    WriteBuffer(buf, n);
    done += n;
  }
  return done;
}
std::string TStream::ReadRest() {
  std::string r;
  char buf[65536];
  while (true) {
    Int64 n = Read(buf, sizeof buf);
    if (n <= 0) break;
    r.append(buf, static_cast<size_t>(n));
  }
  return r;
}

// ---------------------------------------------------------------------------------------------

Int64 TCustomMemoryStream::Read(void* Buffer, Int64 Count) {
  Int64 size = static_cast<Int64>(data_.size());
  // A position beyond the end reads as end of data and keeps the subtraction below positive.
  if (Count <= 0 || position_ >= size) return 0;
  Int64 n = std::min(Count, size - position_);
  std::memcpy(Buffer, data_.data() + position_, static_cast<size_t>(n));
  position_ += n;
  return n;
}
Int64 TCustomMemoryStream::Seek(Int64 Offset, TSeekOrigin Origin) {
  Int64 base = Origin == soBeginning ? 0 : Origin == soCurrent ? position_ : static_cast<Int64>(data_.size());
  Int64 p = base + Offset;
  if (p < 0) p = 0;  // a position before the start is not a place
  position_ = p;
  return position_;
}
void TCustomMemoryStream::SaveToStream(TStream* Stream) {
  Stream->WriteBuffer(data_.data(), static_cast<Int64>(data_.size()));
}
void TCustomMemoryStream::SaveToFile(const std::string& FileName) { WriteFileBytesAtomic(FileName, data_); }

Int64 TMemoryStream::Write(const void* Buffer, Int64 Count) {
  if (Count <= 0) return 0;
  Int64 end = position_ + Count;
  // Writing after a seek beyond the end fills the gap with zeros: with 3 bytes and position 5,
  // writing 2 makes the size 7 and bytes 3 and 4 zero.
  if (end > static_cast<Int64>(data_.size())) data_.resize(static_cast<size_t>(end), '\0');
  std::memcpy(data_.data() + position_, Buffer, static_cast<size_t>(Count));
  position_ = end;
  return Count;
}
void TMemoryStream::SetSize(Int64 NewSize) {
  if (NewSize < 0) NewSize = 0;
  data_.resize(static_cast<size_t>(NewSize), '\0');
  // Cutting the data pulls the position back to the new end.
  if (position_ > NewSize) position_ = NewSize;
}
void TMemoryStream::Clear() {
  data_.clear();
  position_ = 0;
}
void TMemoryStream::LoadFromStream(TStream* Stream) {
  // The source is read from its start wherever it stood, and is left at its end.
  Stream->SetPosition(0);
  data_ = Stream->ReadRest();
  position_ = 0;
}
void TMemoryStream::LoadFromFile(const std::string& FileName, size_t MaxBytes) {
  // If the read raises, the assignment does not happen and the old content stays.
  data_ = ReadFileBytes(FileName, MaxBytes, "a file read into memory");
  position_ = 0;
}

TStringStream::TStringStream(const std::string& S) { data_ = S; }
std::string TStringStream::ReadString(Int64 Count) {
  // Count is cut to what is left: at position 2 of "abcd", asking for 10 gives "cd" and moves to
  // 4.
  Int64 n = std::max<Int64>(0, std::min<Int64>(Count, static_cast<Int64>(data_.size()) - position_));
  std::string r = data_.substr(static_cast<size_t>(position_), static_cast<size_t>(n));
  position_ += n;
  return r;
}

// ---------------------------------------------------------------------------------------------

TFileStream::TFileStream(const std::string& FileName, Word Mode) : fileName_(FileName) {
  std::string reason;
  if ((Mode & 0xFF00) == fmCreate) {
    // O_TRUNC empties a file that is already there.
    fd_ = OpenRegularFile(FileName, O_RDWR | O_CREAT | O_TRUNC, reason);
    if (fd_ < 0) throw EFCreateError("Cannot create file \"" + FileName + "\". " + reason);
    return;
  }
  // The low two bits choose the access; what is neither write nor read-write opens for reading.
  int flags = (Mode & 3) == fmOpenWrite ? O_WRONLY : (Mode & 3) == fmOpenReadWrite ? O_RDWR : O_RDONLY;
  fd_ = OpenRegularFile(FileName, flags, reason);
  if (fd_ < 0) throw EFOpenError("Cannot open file \"" + FileName + "\". " + reason);
}
TFileStream::~TFileStream() {
  if (fd_ >= 0) close(fd_);
}
Int64 TFileStream::Read(void* Buffer, Int64 Count) {
  Int64 done = 0;
  // The system may deliver less than asked, so the loop goes on until Count is met or the file
  // ends. A short result therefore means end of file.
  while (done < Count) {
    ssize_t n = read(fd_, static_cast<char*>(Buffer) + done, static_cast<size_t>(Count - done));
    if (n < 0 && errno == EINTR) continue;
    // A failing disk is no end of file: taken for one, a reader would load a part as the whole.
    if (n < 0) throw EReadError("Cannot read file \"" + fileName_ + "\". " + SysErrorMessage(errno));
    if (n == 0) break;
    done += n;
  }
  return done;
}
Int64 TFileStream::Write(const void* Buffer, Int64 Count) {
  Int64 done = 0;
  while (done < Count) {
    ssize_t n = write(fd_, static_cast<const char*>(Buffer) + done, static_cast<size_t>(Count - done));
    if (n < 0 && errno == EINTR) continue;
    // A write that takes nothing sets no errno, so it is reported as a full disk instead of
    // looping forever.
    if (n <= 0) throw EWriteError("Cannot write file \"" + fileName_ + "\". " + SysErrorMessage(n < 0 ? errno : ENOSPC));
    done += n;
  }
  return done;
}
Int64 TFileStream::Seek(Int64 Offset, TSeekOrigin Origin) {
  int whence = Origin == soBeginning ? SEEK_SET : Origin == soCurrent ? SEEK_CUR : SEEK_END;
  off_t r = lseek(fd_, static_cast<off_t>(Offset), whence);
  // A failed seek gives -1 and does not move the file's position.
  return r < 0 ? -1 : static_cast<Int64>(r);
}
void TFileStream::SetSize(Int64 NewSize) {
  if (ftruncate(fd_, static_cast<off_t>(NewSize)) != 0) throw EStreamError("Stream write error");
  // ftruncate does not move the file's position, so after a cut it is brought back to the new end.
  if (GetPosition() > NewSize) SetPosition(NewSize);
}
