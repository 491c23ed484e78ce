// The file equality_dump writes and equality_compare reads: every outcome of
// every gateway call of the fixed case list, so that two runs (two paths, two
// machines, two C libraries) can be compared bit for bit.
//
//   mapmex-equality 1                      first line
//   path <name>                            the path the calls took
//   case <function> <case name>            one record per call ...
//   refused <identifier>                   ... either the refusal,
//   message <one line>
//   refused for its size                   ... or, for a call too large for
//   note <identifier>: <message>           the address space, refused by the
//                                          gateway or by the host's allocator
//                                          (the note is not compared),
//   output <slot> <rows> <cols> <kind>     ... or each output: kind "copy"
//   <rows*cols*8 bytes>                    (every bit kept) or "arith" (a NaN
//                                          is compared as a NaN), then its
//                                          elements as 64-bit little-endian
//                                          patterns and a newline;
//   output <slot> unset                    a slot the gateway left empty
//   host <what the host saw>               "ok", or what went wrong
//   end <cases>                            last line: the file is complete
//
// In-place functions have their changed input dumped as output slot "in".
#ifndef MAPMEX_EQUALITY_DUMP_FORMAT_H
#define MAPMEX_EQUALITY_DUMP_FORMAT_H

static constexpr char kDumpMagic[] = "mapmex-equality 1";

#endif
