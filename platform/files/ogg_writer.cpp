/*
 * Encodes a whole buffer of PCM into an Ogg Vorbis stream in memory. Samples go to the analysis
 * state in slices, come back as blocks and then as packets, and the Ogg stream gathers the packets
 * into pages that are appended to the output. Setup, header packets, audio and teardown must keep
 * this order.
 */
#include "platform/files/ogg_writer.h"

#include <vorbis/vorbisenc.h>

#include <cstring>

namespace {
void Append(std::vector<u8>* out, const ogg_page& page) {
  out->insert(out->end(), page.header, page.header + page.header_len);
  out->insert(out->end(), page.body, page.body + page.body_len);
}
}  // namespace

bool OggEncode(const std::vector<i16>& samples, u32 channels, u32 rate,
               const std::vector<std::pair<std::string, std::string>>& comments, float quality,
               std::vector<u8>* out, std::string* error) {
  // The channel test comes first, so the remainder is never taken with zero channels. A refused
  // call leaves out as it was.
  if (channels < 1 || channels > 2 || rate < 8000 || rate > 192000 || samples.size() % channels) {
    *error = "unsupported format";
    return false;
  }
  vorbis_info vi;
  vorbis_info_init(&vi);
  if (vorbis_encode_init_vbr(&vi, long(channels), long(rate), quality) != 0) {
    vorbis_info_clear(&vi);
    *error = "the encoder refused the format";
    return false;
  }
  vorbis_comment vc;
  vorbis_comment_init(&vc);
  for (const auto& c : comments) vorbis_comment_add_tag(&vc, c.first.c_str(), c.second.c_str());
  vorbis_dsp_state vd;
  vorbis_block vb;
  vorbis_analysis_init(&vd, &vi);
  vorbis_block_init(&vd, &vb);
  ogg_stream_state os;
  ogg_stream_init(&os, 0x4B454C54);
  ogg_packet header, headerComm, headerCode;
  vorbis_analysis_headerout(&vd, &vc, &header, &headerComm, &headerCode);
  ogg_stream_packetin(&os, &header);
  ogg_stream_packetin(&os, &headerComm);
  ogg_stream_packetin(&os, &headerCode);
  out->clear();
  // Flushing here forces the headers onto pages of their own, so that the audio starts on a fresh
  // page.
  ogg_page page;
  while (ogg_stream_flush(&os, &page)) Append(out, page);

  const size_t frames = samples.size() / channels;
  size_t at = 0;
  bool eos = false;
  while (!eos) {
    size_t n = std::min<size_t>(4096, frames - at);
    // Writing zero frames marks the end of the input: 10,000 frames go in as 4096, 4096, 1808 and
    // then 0.
    if (n == 0) {
      vorbis_analysis_wrote(&vd, 0);
    } else {
      float** buf = vorbis_analysis_buffer(&vd, int(n));
      for (size_t f = 0; f < n; ++f)
        for (u32 c = 0; c < channels; ++c) buf[c][f] = samples[(at + f) * channels + c] / 32768.0f;
      vorbis_analysis_wrote(&vd, int(n));
      at += n;
    }
    while (vorbis_analysis_blockout(&vd, &vb) == 1) {
      // No packet is asked for here, because the bitrate manager hands the packets out below.
      vorbis_analysis(&vb, nullptr);
      vorbis_bitrate_addblock(&vb);
      ogg_packet op;
      while (vorbis_bitrate_flushpacket(&vd, &op)) {
        ogg_stream_packetin(&os, &op);
        while (ogg_stream_pageout(&os, &page)) {
          Append(out, page);
          if (ogg_page_eos(&page)) eos = true;
        }
      }
    }
    if (n == 0) {
      while (ogg_stream_flush(&os, &page)) Append(out, page);
      eos = true;
    }
  }
  // vi goes last, since vd refers to it.
  ogg_stream_clear(&os);
  vorbis_block_clear(&vb);
  vorbis_dsp_clear(&vd);
  vorbis_comment_clear(&vc);
  vorbis_info_clear(&vi);
  return true;
}
