/* Reads one Internet message on stdin with GMime 3 and prints what a receiver using it would
 * see, as JSON: the address fields (groups kept as groups), the subject, the attachments with
 * their bytes, and every warning the parser raised. Tests run it over the mail we write so that
 * a second parser, not ours and not Python's, checks it. */

#include <stdio.h>
#include <string.h>

#include <gmime/gmime.h>

static void putJSONString(GString* out, const char* text) {
    if (text == NULL) {
        g_string_append(out, "null");
        return;
    }
    /* Invalid UTF-8 becomes U+FFFD so the output always parses. */
    char* valid = g_utf8_make_valid(text, -1);
    g_string_append_c(out, '"');
    for (const unsigned char* p = (const unsigned char*)valid; *p != '\0'; ++p) {
        if (*p == '"' || *p == '\\') {
            g_string_append_c(out, '\\');
            g_string_append_c(out, (char)*p);
        } else if (*p < 0x20 || *p == 0x7F) {
            g_string_append_printf(out, "\\u%04x", *p);
        } else {
            g_string_append_c(out, (char)*p);
        }
    }
    g_string_append_c(out, '"');
    g_free(valid);
}

static void putAddresses(GString* out, InternetAddressList* list) {
    if (list == NULL || internet_address_list_length(list) == 0) {
        g_string_append(out, "null");
        return;
    }
    g_string_append_c(out, '[');
    for (int i = 0; i < internet_address_list_length(list); ++i) {
        InternetAddress* address = internet_address_list_get_address(list, i);
        if (i > 0) g_string_append_c(out, ',');
        /* The name as GMime hands it to a program, with any folding line break it keeps inside. */
        g_string_append(out, "{\"name\":");
        putJSONString(out, internet_address_get_name(address) ? internet_address_get_name(address) : "");
        if (INTERNET_ADDRESS_IS_GROUP(address)) {
            g_string_append(out, ",\"group\":");
            putAddresses(out, internet_address_group_get_members(INTERNET_ADDRESS_GROUP(address)));
        } else {
            /* The address as the mail holds it, as the Python readers give it: the IDNA form would
               turn the UTF-8 domain of an RFC 6532 address into A-labels beside a UTF-8 local part. */
            g_string_append(out, ",\"email\":");
            putJSONString(out, internet_address_mailbox_get_addr(INTERNET_ADDRESS_MAILBOX(address)));
        }
        g_string_append_c(out, '}');
    }
    g_string_append_c(out, ']');
}

/* A field GMime has no accessor for, parsed from its raw value (the decoded one would be decoded twice). */
static void putHeaderAddresses(GString* out, GMimeMessage* message, const char* name, GMimeParserOptions* options) {
    GMimeHeader* header = g_mime_header_list_get_header(g_mime_object_get_header_list(GMIME_OBJECT(message)), name);
    if (header == NULL) {
        g_string_append(out, "null");
        return;
    }
    InternetAddressList* list = internet_address_list_parse(options, g_mime_header_get_raw_value(header));
    putAddresses(out, list);
    if (list != NULL) g_object_unref(list);
}

static void putAttachment(GString* out, GMimePart* part) {
    char* type = g_mime_content_type_get_mime_type(g_mime_object_get_content_type(GMIME_OBJECT(part)));
    GMimeStream* decoded = g_mime_stream_mem_new();
    GMimeDataWrapper* content = g_mime_part_get_content(part);
    if (content != NULL) g_mime_data_wrapper_write_to_stream(content, decoded);
    GByteArray* bytes = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(decoded));

    g_string_append(out, "{\"filename\":");
    putJSONString(out, g_mime_part_get_filename(part));
    g_string_append(out, ",\"content_type\":");
    putJSONString(out, type);
    g_string_append(out, ",\"data_hex\":\"");
    for (guint i = 0; i < bytes->len; ++i) g_string_append_printf(out, "%02x", bytes->data[i]);
    g_string_append(out, "\"}");
    g_object_unref(decoded);
    g_free(type);
}

static void collectWarning(gint64 offset, GMimeParserWarning code, const gchar* item, gpointer data) {
    GPtrArray* warnings = data;
    g_ptr_array_add(warnings, g_strdup_printf("warning %d at %lld: %s", (int)code, (long long)offset,
                                              item != NULL ? item : ""));
}

int main(void) {
    g_mime_init();
    GByteArray* input = g_byte_array_new();
    guint8 buffer[65536];
    size_t count;
    while ((count = fread(buffer, 1, sizeof buffer, stdin)) > 0) g_byte_array_append(input, buffer, (guint)count);

    GPtrArray* warnings = g_ptr_array_new_with_free_func(g_free);
    GMimeParserOptions* options = g_mime_parser_options_new();
    g_mime_parser_options_set_warning_callback(options, collectWarning, warnings);
    GMimeStream* stream = g_mime_stream_mem_new_with_byte_array(input);
    GMimeParser* parser = g_mime_parser_new_with_stream(stream);
    GMimeMessage* message = g_mime_parser_construct_message(parser, options);
    if (message == NULL) {
        fputs("not a message\n", stderr);
        return 1;
    }

    GString* out = g_string_new("{");
    const struct {
        const char* key;
        GMimeAddressType type;
    } fields[] = {{"from", GMIME_ADDRESS_TYPE_FROM}, {"reply_to", GMIME_ADDRESS_TYPE_REPLY_TO},
                  {"to", GMIME_ADDRESS_TYPE_TO},     {"cc", GMIME_ADDRESS_TYPE_CC},
                  {"bcc", GMIME_ADDRESS_TYPE_BCC}};
    for (size_t i = 0; i < G_N_ELEMENTS(fields); ++i) {
        g_string_append_printf(out, "\"%s\":", fields[i].key);
        putAddresses(out, g_mime_message_get_addresses(message, fields[i].type));
        g_string_append_c(out, ',');
    }
    g_string_append(out, "\"disposition_notification_to\":");
    putHeaderAddresses(out, message, "Disposition-Notification-To", options);
    g_string_append(out, ",\"subject\":");
    putJSONString(out, g_mime_message_get_subject(message));

    g_string_append(out, ",\"attachments\":[");
    gboolean first = TRUE;
    GMimePartIter* iter = g_mime_part_iter_new(GMIME_OBJECT(message));
    for (gboolean more = g_mime_part_iter_is_valid(iter); more; more = g_mime_part_iter_next(iter)) {
        GMimeObject* object = g_mime_part_iter_get_current(iter);
        if (!GMIME_IS_PART(object) || !g_mime_part_is_attachment(GMIME_PART(object))) continue;
        if (!first) g_string_append_c(out, ',');
        first = FALSE;
        putAttachment(out, GMIME_PART(object));
    }
    g_mime_part_iter_free(iter);

    g_string_append(out, "],\"defects\":[");
    for (guint i = 0; i < warnings->len; ++i) {
        if (i > 0) g_string_append_c(out, ',');
        putJSONString(out, g_ptr_array_index(warnings, i));
    }
    g_string_append(out, "]}\n");
    fwrite(out->str, 1, out->len, stdout);

    g_string_free(out, TRUE);
    g_object_unref(message);
    g_object_unref(parser);
    g_object_unref(stream);
    g_mime_parser_options_free(options);
    g_ptr_array_free(warnings, TRUE);
    g_mime_shutdown();
    return 0;
}
