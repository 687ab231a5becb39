// Ogg Vorbis through libvorbisfile and Ogg Opus through libopusfile: both read chained streams link by
// link, find a file's length from the granule positions of its last pages (so a file cut short says
// what it holds), and libopusfile cuts Opus's pre-skip and the encoder's padding at the end. A length
// the granules give is checked against the file's size first; one that cannot be believed, or a
// stream whose end has no granule, is counted by decoding, off the window thread.
#include "player/engine/AudioDecoder.h"

#include <ogg/ogg.h>
#include <opus/opusfile.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>

namespace tunebox {
namespace {

// The most frames one byte of an Ogg stream can hold: a Vorbis packet of one byte decodes to at most
// 4096 frames and an Opus packet to 5760 (120 ms), and every page costs 28 bytes beside its packets.
// A length beyond this many frames per byte of the file is a granule position that lies.
constexpr std::int64_t maxFramesPerByte = 6000;

// How many holes or bad packets in a row a stream may have before it is taken to end there.
constexpr int maxFaultsInARow = 64;

using audio::rescaleFrames;

// The callbacks' view of the shared descriptor, at an offset of its own; reads nothing once `abort` is
// raised, so that a count stops at once.
// The first link's header pages as every handle reads them: when its comments are more than the player
// keeps of tags, the pages up to `resume` are read as `pages` instead, the same headers with the
// comments left empty, so that no handle reads them.
struct HeaderSplice {
    std::shared_ptr<const std::string> pages;
    std::int64_t resume = 0;
};

struct OggReader {
    std::shared_ptr<const OpenFile> file;
    const std::atomic<bool>* abort = nullptr;
    HeaderSplice splice;
    std::int64_t position = 0;  // in the stream as read, pages spliced in

    std::int64_t size() const
    {
        return splice.pages ? std::int64_t(splice.pages->size()) + file->size() - splice.resume : file->size();
    }

    std::int64_t read(void* buffer, std::int64_t bytes)
    {
        if (abort && abort->load(std::memory_order_relaxed))
            return -1;
        if (splice.pages && position < std::int64_t(splice.pages->size())) {
            const std::int64_t count = std::min(bytes, std::int64_t(splice.pages->size()) - position);
            std::memcpy(buffer, splice.pages->data() + position, std::size_t(count));
            position += count;
            return count;
        }
        const std::int64_t shift = splice.pages ? splice.resume - std::int64_t(splice.pages->size()) : 0;
        const std::int64_t got = file->readAt(buffer, bytes, position + shift);
        if (got > 0)
            position += got;
        return got;
    }

    int seek(std::int64_t offset, int whence)
    {
        const std::int64_t base = whence == SEEK_CUR ? position : whence == SEEK_END ? size() : 0;
        if (offset < -base || offset > INT64_MAX - base)
            return -1;
        position = base + offset;
        return 0;
    }
};

// One link of a chained stream: its format and its length in its own frames, or -1 where not known.
struct Link {
    AudioFormat format;
    std::int64_t frames = -1;
};

// What the decoder needs of either library.
class OggStream {
public:
    virtual ~OggStream() = default;
    virtual std::vector<Link> links() const = 0;
    // Up to `samples` interleaved samples of one link, whose index goes to `link`: the frames decoded,
    // 0 at the end, `hole` for a gap that the stream plays on after, or another negative number.
    virtual int read(std::int16_t* out, int samples, int& link) = 0;
    // To a frame counted over all links, each in its own frames; 0 is the file's first byte.
    virtual bool seek(std::int64_t frame) = 0;
    virtual Tags tags() const = 0;
    // Bits a second the encoder aimed at, or 0.
    virtual long nominalBitRate() const = 0;
    static constexpr int hole = -1000;
};

Tags tagsFrom(const std::function<const char*(const char*)>& query)
{
    Tags tags;
    auto take = [&](const char* name) {
        const char* value = query(name);
        return value ? std::string(value) : std::string();
    };
    tags.title = take("TITLE");
    tags.artist = take("ARTIST");
    tags.album = take("ALBUM");
    tags.genre = take("GENRE");
    const int track = std::atoi(take("TRACKNUMBER").c_str());
    tags.trackNumber = track > 0 ? track : 0;
    return tags;
}

class VorbisStream final : public OggStream {
public:
    static std::unique_ptr<VorbisStream> open(std::unique_ptr<OggReader> reader, std::string& error)
    {
        static constexpr ov_callbacks callbacks{
            [](void* buffer, size_t size, size_t count, void* source) -> size_t {
                const std::int64_t got = static_cast<OggReader*>(source)->read(buffer, std::int64_t(size * count));
                return got > 0 && size > 0 ? size_t(got) / size : 0;
            },
            [](void* source, ogg_int64_t offset, int whence) {
                return static_cast<OggReader*>(source)->seek(offset, whence);
            },
            nullptr,
            [](void* source) { return long(static_cast<OggReader*>(source)->position); },
        };
        auto stream = std::unique_ptr<VorbisStream>(new VorbisStream(std::move(reader)));
        const int result = ov_open_callbacks(stream->reader_.get(), &stream->file_, nullptr, 0, callbacks);
        if (result != 0) {
            // A failed open has cleared the handle already.
            stream->opened_ = false;
            error = result == OV_ENOTVORBIS ? "no Vorbis stream"
                : result == OV_EBADHEADER   ? "its Vorbis headers do not decode"
                : result == OV_EVERSION     ? "a Vorbis version this player does not know"
                                            : "it cannot be read";
            return nullptr;
        }
        return stream;
    }

    ~VorbisStream() override
    {
        if (opened_)
            ov_clear(&file_);
    }

    std::vector<Link> links() const override
    {
        auto* file = const_cast<OggVorbis_File*>(&file_);
        std::vector<Link> links;
        for (long i = 0; i < ov_streams(file); ++i) {
            const vorbis_info* info = ov_info(file, int(i));
            if (!info)
                return {};
            const ogg_int64_t frames = ov_pcm_total(file, int(i));
            links.push_back({{int(std::min<long>(info->rate, INT32_MAX)), info->channels}, frames >= 0 ? frames : -1});
        }
        return links;
    }

    int read(std::int16_t* out, int samples, int& link) override
    {
        const bool bigEndian = std::endian::native == std::endian::big;
        const long bytes = ov_read(&file_, reinterpret_cast<char*>(out), samples * int(sizeof(std::int16_t)),
                                   bigEndian ? 1 : 0, 2, 1, &link);
        if (bytes == OV_HOLE)
            return hole;
        if (bytes <= 0)
            return bytes == 0 ? 0 : -1;
        const vorbis_info* info = ov_info(&file_, link);
        if (!info || info->channels <= 0)
            return -1;
        return int(bytes / (long(sizeof(std::int16_t)) * info->channels));
    }

    bool seek(std::int64_t frame) override
    {
        return (frame == 0 ? ov_raw_seek(&file_, 0) : ov_pcm_seek(&file_, frame)) == 0;
    }

    Tags tags() const override
    {
        vorbis_comment* comment = ov_comment(const_cast<OggVorbis_File*>(&file_), 0);
        if (!comment)
            return {};
        return tagsFrom([comment](const char* name) { return vorbis_comment_query(comment, name, 0); });
    }

    long nominalBitRate() const override
    {
        const vorbis_info* info = ov_info(const_cast<OggVorbis_File*>(&file_), 0);
        return info && info->bitrate_nominal > 0 ? info->bitrate_nominal : 0;
    }

private:
    explicit VorbisStream(std::unique_ptr<OggReader> reader) : reader_(std::move(reader)) { }

    std::unique_ptr<OggReader> reader_;
    OggVorbis_File file_{};
    bool opened_ = true;
};

class OpusStream final : public OggStream {
public:
    static std::unique_ptr<OpusStream> open(std::unique_ptr<OggReader> reader, std::string& error)
    {
        static constexpr OpusFileCallbacks callbacks{
            [](void* source, unsigned char* buffer, int bytes) {
                return int(static_cast<OggReader*>(source)->read(buffer, bytes));
            },
            [](void* source, opus_int64 offset, int whence) {
                return static_cast<OggReader*>(source)->seek(offset, whence);
            },
            [](void* source) { return opus_int64(static_cast<OggReader*>(source)->position); },
            nullptr,
        };
        int result = 0;
        OggOpusFile* file = op_open_callbacks(reader.get(), &callbacks, nullptr, 0, &result);
        if (!file) {
            error = result == OP_ENOTFORMAT ? "no Opus stream"
                : result == OP_EBADHEADER   ? "its Opus headers do not decode"
                : result == OP_EVERSION     ? "an Opus version this player does not know"
                : result == OP_EIMPL        ? "an Opus channel mapping this player does not know"
                                            : "it cannot be read";
            return nullptr;
        }
        return std::unique_ptr<OpusStream>(new OpusStream(std::move(reader), file));
    }

    ~OpusStream() override { op_free(file_); }

    std::vector<Link> links() const override
    {
        std::vector<Link> links;
        for (int i = 0; i < op_link_count(file_); ++i) {
            const ogg_int64_t frames = op_pcm_total(file_, i);
            // libopusfile decodes every link at 48 kHz, whatever rate its header says it was made at.
            links.push_back({{48000, op_channel_count(file_, i)}, frames >= 0 ? frames : -1});
        }
        return links;
    }

    int read(std::int16_t* out, int samples, int& link) override
    {
        // Decoded as floating point and made 16-bit here: op_read() dithers, so that no two decodings
        // of a stretch, as a seek makes, give the same samples.
        floats_.resize(std::size_t(samples));
        const int frames = op_read_float(file_, floats_.data(), samples, &link);
        if (frames > 0) {
            const std::size_t count = std::size_t(frames) * std::size_t(op_channel_count(file_, link));
            std::transform(floats_.begin(), floats_.begin() + std::ptrdiff_t(count), out, audio::sampleFromFloat);
        }
        return frames == OP_HOLE ? hole : frames;
    }

    bool seek(std::int64_t frame) override
    {
        return (frame == 0 ? op_raw_seek(file_, 0) : op_pcm_seek(file_, frame)) == 0;
    }

    Tags tags() const override
    {
        const OpusTags* tags = op_tags(file_, 0);
        if (!tags)
            return {};
        return tagsFrom([tags](const char* name) { return opus_tags_query(tags, name, 0); });
    }

    long nominalBitRate() const override { return 0; }

private:
    OpusStream(std::unique_ptr<OggReader> reader, OggOpusFile* file) : reader_(std::move(reader)), file_(file) { }

    std::unique_ptr<OggReader> reader_;
    OggOpusFile* file_;
    std::vector<float> floats_;
};

enum class Codec { Vorbis, Opus };

std::unique_ptr<OggStream> openStream(Codec codec, std::shared_ptr<const OpenFile> file, const HeaderSplice& splice,
                                      const std::atomic<bool>* abort, std::string& error)
{
    auto reader = std::make_unique<OggReader>(OggReader{std::move(file), abort, splice});
    if (codec == Codec::Vorbis)
        return VorbisStream::open(std::move(reader), error);
    return OpusStream::open(std::move(reader), error);
}

bool playable(const AudioFormat& format)
{
    return format.rate >= audio::minFileRateHz && format.rate <= audio::maxFileRateHz && format.channels >= 1
        && format.channels <= maxFileChannels;
}

// Reads a stream a link at a time through a buffer of its own, so that a link of more channels than
// the last never writes past what the caller's buffer holds of the last one's.
class LinkReader {
public:
    explicit LinkReader(OggStream& stream) : stream_(stream) { }

    // Frames of `format`, 0 at the end: a stream whose sound stops decoding ends there, as a file cut
    // short does, and a link the player cannot play ends it too.
    int read(std::int16_t* out, int frames, AudioFormat& format)
    {
        for (int faults = 0; left_ == 0;) {
            int link = 0;
            const int got = stream_.read(buffer_.data(), int(buffer_.size()), link);
            if (got == 0 || (got < 0 && got != OggStream::hole) || ++faults > maxFaultsInARow)
                return 0;
            if (got < 0)
                continue;
            const std::vector<Link>& links = linksOnce(link);
            if (link < 0 || std::size_t(link) >= links.size() || !playable(links[std::size_t(link)].format))
                return 0;
            format_ = links[std::size_t(link)].format;
            left_ = got;
            at_ = 0;
        }
        const int count = std::min({frames, left_, AudioDecoder::maxReadFrames});
        const std::size_t channels = std::size_t(format_.channels);
        std::copy_n(buffer_.begin() + std::ptrdiff_t(std::size_t(at_) * channels), std::size_t(count) * channels, out);
        at_ += count;
        left_ -= count;
        format = format_;
        return count;
    }

    void reset() { left_ = 0; }

private:
    const std::vector<Link>& linksOnce(int link)
    {
        // Asked again only for a link that was not there when last asked.
        if (link < 0 || std::size_t(link) >= links_.size())
            links_ = stream_.links();
        return links_;
    }

    OggStream& stream_;
    std::vector<std::int16_t> buffer_ =
        std::vector<std::int16_t>(std::size_t(AudioDecoder::maxReadFrames) * maxFileChannels);
    std::vector<Link> links_;
    AudioFormat format_;
    int left_ = 0;
    int at_ = 0;
};

class OggDecoder final : public AudioDecoder {
public:
    OggDecoder(std::unique_ptr<OggStream> stream, Codec codec, std::shared_ptr<const OpenFile> file,
               HeaderSplice splice, std::vector<Link> links, bool known)
        : stream_(std::move(stream)), reader_(*stream_), codec_(codec), file_(std::move(file)),
          splice_(std::move(splice)), links_(std::move(links)), known_(known), first_(links_.front().format),
          format_(first_)
    {
        bool oneRate = true;
        length_ = 0;
        for (const Link& link : links_) {
            oneRate = oneRate && link.format.rate == first_.rate;
            length_ = std::min(length_ + rescaleFrames(link.frames, link.format.rate, first_.rate), INT64_MAX / 4);
        }
        exact_ = known_ && oneRate;
        if (!known_) {
            // Until the count is done: the file's bytes at the encoder's bit rate, or a usual one.
            const long bitRate = stream_->nominalBitRate() > 0 ? stream_->nominalBitRate() : 128000;
            length_ = rescaleFrames(file_->size() * 8, int(std::min<long>(bitRate, INT32_MAX)), first_.rate);
        }
    }

    AudioFormat format() const override { return format_; }
    std::int64_t lengthFrames() const override { return length_; }
    bool lengthIsExact() const override { return exact_; }

    LengthCount countLength() const override
    {
        if (exact_)
            return nullptr;
        if (known_) {
            // Chained links of other rates: each is counted already, and converts on its own.
            std::vector<StreamSegment> segments;
            for (const Link& link : links_)
                segments.push_back({link.format.rate, link.frames});
            return [segments](const std::atomic<bool>&) { return segments; };
        }
        return [codec = codec_, file = file_,
                splice = splice_](const std::atomic<bool>& abort) -> std::vector<StreamSegment> {
            std::string unused;
            std::unique_ptr<OggStream> stream = openStream(codec, file, splice, &abort, unused);
            if (!stream)
                return {};
            LinkReader reader(*stream);
            std::vector<std::int16_t> block(std::size_t(maxReadFrames) * maxFileChannels);
            std::vector<StreamSegment> segments;
            AudioFormat format;
            for (int got; (got = reader.read(block.data(), maxReadFrames, format)) > 0;) {
                if (segments.empty() || segments.back().rate != format.rate)
                    segments.push_back({format.rate, 0});
                segments.back().frames += got;
            }
            if (abort.load())
                return {};
            return segments;
        };
    }

    bool seek(std::int64_t frame) override
    {
        reader_.reset();
        format_ = first_;
        // A frame of the first link's rate as a frame of the link it falls in.
        std::int64_t target = 0;
        std::int64_t linkStart = 0;
        std::int64_t left = std::max<std::int64_t>(0, frame);
        for (std::size_t i = 0; i < links_.size(); ++i) {
            const Link& link = links_[i];
            const std::int64_t span = rescaleFrames(link.frames, link.format.rate, first_.rate);
            if (!known_ || i + 1 == links_.size() || left < span) {
                target += rescaleFrames(left, first_.rate, link.format.rate);
                if (known_)
                    target = std::min(target, std::max<std::int64_t>(0, total() - 1));
                break;
            }
            left -= span;
            target += link.frames;
            linkStart = target;
        }
        // Opus decodes what follows a seek from a state that differs from the one playing through gave,
        // audibly so for a while: it starts a little earlier within the link and decodes its way there.
        const std::int64_t runUp = codec_ == Codec::Opus ? 2 * 48000 : 0;
        std::int64_t at = std::max(linkStart, target - runUp);
        if (!stream_->seek(at))
            return false;
        std::vector<std::int16_t> dropped;
        while (at < target) {
            dropped.resize(std::size_t(maxReadFrames) * maxFileChannels);
            AudioFormat format;
            const int got =
                reader_.read(dropped.data(), int(std::min<std::int64_t>(target - at, maxReadFrames)), format);
            if (got <= 0)
                return false;
            at += got;
        }
        return true;
    }

    int read(std::int16_t* out, int frames) override { return reader_.read(out, frames, format_); }

private:
    std::int64_t total() const
    {
        std::int64_t frames = 0;
        for (const Link& link : links_)
            frames += link.frames;
        return frames;
    }

    std::unique_ptr<OggStream> stream_;
    LinkReader reader_;
    Codec codec_;
    std::shared_ptr<const OpenFile> file_;
    HeaderSplice splice_;
    std::vector<Link> links_;
    bool known_;  // every link's length is there and believable
    AudioFormat first_;
    AudioFormat format_;
    std::int64_t length_ = 0;
    bool exact_ = false;
};

// Which codec the first packet of the first page is the header of, or none.
std::optional<Codec> codecOf(const OpenFile& file, bool& isOgg)
{
    unsigned char page[27 + 255 + 8] = {};
    const std::int64_t got = file.readAt(page, sizeof page, 0);
    isOgg = got >= 27 && std::memcmp(page, "OggS", 4) == 0 && page[4] == 0 && (page[5] & 2) != 0;
    if (!isOgg)
        return std::nullopt;
    const std::size_t body = 27 + std::size_t(page[26]);
    if (std::int64_t(body + 8) > got)
        return std::nullopt;
    if (std::memcmp(page + body, "\x01vorbis", 7) == 0)
        return Codec::Vorbis;
    if (std::memcmp(page + body, "OpusHead", 8) == 0)
        return Codec::Opus;
    return std::nullopt;
}

// The first link's header pages with its comments left empty, when they are more than the player keeps
// of tags; nothing otherwise. Only the pages' headers are read to find the comments' size, and only
// the other headers' bytes to copy them.
HeaderSplice spliceHeaders(const OpenFile& file, Codec codec)
{
    const int headers = codec == Codec::Vorbis ? 3 : 2;
    struct Piece {
        std::int64_t offset, bytes;
    };
    std::vector<std::vector<Piece>> packets(static_cast<std::size_t>(headers));
    std::int64_t commentBytes = 0;
    std::int64_t offset = 0;
    std::int64_t nextPage = 0;  // the sequence number of the page after the headers
    std::uint32_t serial = 0;
    int packet = 0;
    while (packet < headers) {
        // A page's header and its table of segments, in one read.
        unsigned char page[27 + 255];
        const std::int64_t got = file.readAt(page, sizeof page, offset);
        if (got < 27 || std::memcmp(page, "OggS", 4) != 0 || got < 27 + page[26])
            return {};
        const int segments = page[26];
        std::uint32_t pageSerial = 0;
        std::memcpy(&pageSerial, page + 14, 4);
        if (offset == 0)
            serial = pageSerial;
        else if (pageSerial != serial)
            return {};  // another stream beside it: left as it is
        std::uint32_t sequence = 0;
        std::memcpy(&sequence, page + 18, 4);
        nextPage = std::int64_t(sequence) + 1;
        std::int64_t at = offset + 27 + segments;
        for (int i = 0; i < segments && packet < headers; ++i) {
            const int lacing = page[27 + i];
            if (packet == 1)
                commentBytes += lacing;
            else if (lacing > 0)
                packets[std::size_t(packet)].push_back({at, lacing});
            at += lacing;
            if (lacing < 255)
                ++packet;
        }
        offset = at;
        // The comments are known to be too many before they have all been walked past: the rest of
        // the walk only finds where the headers end.
        if (packet < headers && offset > file.size())
            return {};
    }
    // The audio starts on a page of its own; the headers must not share theirs with it.
    if (commentBytes <= audio::maxTagBytes)
        return {};
    std::int64_t otherBytes = 0;
    for (const auto& pieces : packets)
        for (const Piece& piece : pieces)
            otherBytes += piece.bytes;
    if (otherBytes > audio::maxTagBytes)
        return {};
    std::vector<std::vector<unsigned char>> bodies(packets.size());
    for (std::size_t i = 0; i < packets.size(); ++i) {
        for (const Piece& piece : packets[i]) {
            const std::size_t start = bodies[i].size();
            bodies[i].resize(start + std::size_t(piece.bytes));
            if (file.readAt(bodies[i].data() + start, piece.bytes, piece.offset) != piece.bytes)
                return {};
        }
    }
    static const unsigned char vorbisComments[] = {3, 'v', 'o', 'r', 'b', 'i', 's', 0, 0, 0, 0, 0, 0, 0, 0, 1};
    static const unsigned char opusComments[] = {'O', 'p', 'u', 's', 'T', 'a', 'g', 's', 0, 0, 0, 0, 0, 0, 0, 0};
    if (codec == Codec::Vorbis)
        bodies[1].assign(std::begin(vorbisComments), std::end(vorbisComments));
    else
        bodies[1].assign(std::begin(opusComments), std::end(opusComments));

    ogg_stream_state stream;
    if (ogg_stream_init(&stream, int(serial)) != 0)
        return {};
    std::vector<std::string> pages;
    auto flush = [&] {
        ogg_page page;
        while (ogg_stream_flush(&stream, &page) != 0)
            pages.push_back(std::string(reinterpret_cast<const char*>(page.header), std::size_t(page.header_len))
                            + std::string(reinterpret_cast<const char*>(page.body), std::size_t(page.body_len)));
    };
    for (std::size_t i = 0; i < bodies.size(); ++i) {
        ogg_packet out{};
        out.packet = bodies[i].data();
        out.bytes = long(bodies[i].size());
        out.b_o_s = i == 0 ? 1 : 0;
        out.packetno = ogg_int64_t(i);
        ogg_stream_packetin(&stream, &out);
        // The first header has a page of its own, and the others end theirs.
        if (i == 0 || i + 1 == bodies.size())
            flush();
    }
    ogg_stream_clear(&stream);
    // Numbered so that the page after them follows on, as the pages it replaces did.
    auto joined = std::make_shared<std::string>();
    const std::int64_t firstPage = nextPage - std::int64_t(pages.size());
    if (firstPage < 0)
        return {};
    for (std::size_t i = 0; i < pages.size(); ++i) {
        std::string& bytes = pages[i];
        const auto sequence = std::uint32_t(firstPage + std::int64_t(i));
        std::memcpy(bytes.data() + 18, &sequence, 4);
        ogg_page page{};
        page.header = reinterpret_cast<unsigned char*>(bytes.data());
        page.header_len = 27 + static_cast<unsigned char>(bytes[26]);
        page.body = page.header + page.header_len;
        page.body_len = long(bytes.size()) - page.header_len;
        ogg_page_checksum_set(&page);
        *joined += bytes;
    }
    return {std::move(joined), offset};
}

}  // namespace

std::unique_ptr<AudioDecoder> openOggDecoder(std::shared_ptr<const OpenFile> file, std::string& error)
{
    bool isOgg = false;
    const std::optional<Codec> codec = codecOf(*file, isOgg);
    if (!codec) {
        error =
            isOgg ? "an Ogg file that is neither Vorbis nor Opus" : "not a playable Ogg file: no Ogg page at its start";
        return nullptr;
    }
    std::string why;
    const HeaderSplice splice = spliceHeaders(*file, *codec);
    std::unique_ptr<OggStream> stream = openStream(*codec, file, splice, nullptr, why);
    if (!stream) {
        error = "not a playable Ogg file: " + why;
        return nullptr;
    }
    std::vector<Link> links = stream->links();
    if (links.empty()) {
        error = "not a playable Ogg file: it has no stream";
        return nullptr;
    }
    for (const Link& link : links) {
        if (link.format.rate < audio::minFileRateHz || link.format.rate > audio::maxFileRateHz) {
            error = "the Ogg sample rate (" + std::to_string(link.format.rate) + " Hz) is outside "
                + std::to_string(audio::minFileRateHz) + "-" + std::to_string(audio::maxFileRateHz) + " Hz";
            return nullptr;
        }
        if (link.format.channels < 1 || link.format.channels > maxFileChannels) {
            error = "the Ogg has " + std::to_string(link.format.channels) + " channels; at most "
                + std::to_string(maxFileChannels) + " are played";
            return nullptr;
        }
    }
    // The granules' lengths, if every link has one and all of them together fit in the file's bytes.
    const std::int64_t believable =
        file->size() > INT64_MAX / maxFramesPerByte ? INT64_MAX : file->size() * maxFramesPerByte;
    std::int64_t total = 0;
    bool known = true;
    for (const Link& link : links) {
        known = known && link.frames > 0 && link.frames <= believable - total;
        if (known)
            total += link.frames;
    }
    if (!known) {
        for (Link& link : links)
            link.frames = -1;
    }
    Tags tags = stream->tags();
    auto decoder =
        std::make_unique<OggDecoder>(std::move(stream), *codec, std::move(file), splice, std::move(links), known);
    // A header alone is not a song: the first frames must decode before the file replaces the loaded one.
    std::int16_t probe[64 * maxFileChannels];
    if (decoder->read(probe, 64) <= 0 || !decoder->seek(0)) {
        error = "the Ogg file holds no decodable sound";
        return nullptr;
    }
    decoder->setTags(std::move(tags));
    return decoder;
}

}  // namespace tunebox
