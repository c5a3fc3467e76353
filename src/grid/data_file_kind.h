// What a data file is, told from its first bytes rather than its name: the fixed-width text file, a
// netCDF file (classic, 64-bit offset, CDF5 or netCDF-4/HDF5), a gzipped file or something else.
#pragma once

#include <cstddef>

enum class DataFileKind { Text, Netcdf, Gzip, Other };

// How many of a file's first bytes the caller should hand over (fewer when the file is shorter): enough
// for an HDF5 signature behind a user block of up to 32 KiB, and for the first text record.
inline constexpr size_t kDataFileHeadBytes = 65536;

// The kind of a file whose first n bytes are head[0..n). Pure: reads nothing else.
// netCDF: "CDF" and version 1, 2 or 5 at the start, or the HDF5 signature at offset 0, 512, 1024,
// 2048, ... (HDF5 lets a user block precede it). Gzip: 1f 8b. Text: no control character but line ends
// and tabs (whether its records read is the reader's to tell, with their record and column).
DataFileKind sniffDataFile(const unsigned char* head, size_t n);

// What is wrong with a file of `kind`, to follow its name in a message ("x.nc.gz is gzip-compressed:
// gunzip it first"); nullptr for the kinds the program reads.
const char* dataFileKindProblem(DataFileKind kind);
