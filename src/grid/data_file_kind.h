// What a data file is, told from its first bytes rather than its name: the fixed-width text file, a
// netCDF file (classic, 64-bit offset, CDF5 or netCDF-4/HDF5), a gzipped file or something else.
#pragma once

#include <cstddef>
#include <string>

enum class DataFileKind { Text, Netcdf, Gzip, Other };

// How many of a file's first bytes the caller should hand over (fewer when the file is shorter): enough
// for an HDF5 signature behind a user block of up to 32 KiB, and for the first text record.
inline constexpr size_t kDataFileHeadBytes = 65536;

// The kind of a file whose first n bytes are head[0..n). Pure: reads nothing else.
// netCDF: "CDF" and version 1, 2 or 5 at the start, or the HDF5 signature at offset 0, 512, 1024,
// 2048, ... (HDF5 lets a user block precede it). Gzip: 1f 8b. Text: no control character but line ends
// and tabs (whether its records read is the reader's to tell, with their record and column).
DataFileKind sniffDataFile(const unsigned char* head, size_t n);

// What the first line of a file of kind Text says about it: whether it can be a record of the data file
// (a line of numbers, or the start of one: whether its records read is the reader's to tell, with their
// record and column), or what else it is. A line holding a character that no number of the data file
// holds (a comma, a quote, a brace, most letters) cannot be one; nor can an empty file.
enum class TextHead { MayBeData, Empty, Csv, Json, OtherText };
struct TextHeadVerdict {
  TextHead kind = TextHead::MayBeData;
  std::string firstLine;  // the first line as found (without its line end), at most kShownLineLength bytes
};
inline constexpr size_t kShownLineLength = 60;
// `n` bytes of the file's start; `wholeFile` when they are all of it.
TextHeadVerdict judgeTextHead(const unsigned char* head, size_t n, bool wholeFile);

// What is wrong with a file of `kind`, to follow its name in a message ("x.nc.gz is gzip-compressed:
// gunzip it first"); nullptr for the kinds the program reads.
const char* dataFileKindProblem(DataFileKind kind);
