#include "pack/ZipWriter.h"

#include <zip.h>

#include <stdexcept>

#include "pack/BundleWriter.h"

namespace VeskPack {

Tessel::Bytes WriteZip(const std::vector<ZipEntry>& entries) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* out = zip_source_buffer_create(nullptr, 0, 0, &error);
    if (!out) throw std::runtime_error("cannot make an archive in memory");
    zip_source_keep(out);
    zip_t* zip = zip_open_from_source(out, ZIP_TRUNCATE, &error);
    if (!zip) {
        zip_source_free(out);
        throw std::runtime_error(std::string("cannot make an archive: ") + zip_error_strerror(&error));
    }
    for (const ZipEntry& e : entries) {
        zip_source_t* src = zip_source_buffer(zip, e.content->data(), e.content->size(), 0);
        zip_int64_t index = src ? zip_file_add(zip, e.path.c_str(), src, ZIP_FL_ENC_UTF_8) : -1;
        if (index < 0) {
            if (src) zip_source_free(src);
            std::string reason = zip_strerror(zip);
            zip_discard(zip);
            zip_source_free(out);
            throw SourceError(e.path, "cannot be added to the archive: " + reason);
        }
        auto i = static_cast<zip_uint64_t>(index);
        zip_set_file_compression(zip, i, e.compress ? ZIP_CM_DEFLATE : ZIP_CM_STORE, 9);
        zip_file_set_dostime(zip, i, 0, (0 << 9) | (1 << 5) | 1, 0);  // 1980-01-01 00:00, in every zone
        zip_file_set_external_attributes(zip, i, 0, ZIP_OPSYS_UNIX, 0100644u << 16);
    }
    if (zip_close(zip) != 0) {
        std::string reason = zip_strerror(zip);
        zip_discard(zip);
        zip_source_free(out);
        throw std::runtime_error("cannot write the archive: " + reason);
    }
    Tessel::Bytes bytes;
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_source_stat(out, &st) == 0 && zip_source_open(out) == 0) {
        bytes.resize(static_cast<std::size_t>(st.size));
        zip_int64_t n = zip_source_read(out, bytes.data(), bytes.size());
        zip_source_close(out);
        if (n != static_cast<zip_int64_t>(bytes.size())) bytes.clear();
    }
    zip_source_free(out);
    if (bytes.empty()) throw std::runtime_error("cannot read back the archive written in memory");
    return bytes;
}

}  // namespace VeskPack
