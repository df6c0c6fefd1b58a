/*
 * Writes and flushes each piece at once; after the first OutputError the file is dropped and later
 * pieces are ignored.
 */
#include "runs/run_text_file.h"

#include "platform/complaint.h"

namespace sk {

void RunTextFile::append(std::string_view text) {
    if (!file_) return;
    try {
        file_->write(text);
        file_->flush();
    } catch (const OutputError& failure) {
        complain(failure.what());
        file_.reset();
        failed_ = true;
    }
}

}  // namespace sk
