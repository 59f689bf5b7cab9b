# Writes the digest of the precompiled header's preprocessed text (TEXT) to SUM, which ccache
# hashes in place of the header itself (its pch_external_checksum setting).
file(SHA256 "${TEXT}" digest)
file(WRITE "${SUM}" "${digest}\n")
