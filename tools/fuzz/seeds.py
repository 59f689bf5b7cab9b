#!/usr/bin/env python3
"""Writes each fuzz target's seed corpus from the tests' own inputs: every string literal of the
target's test files (adjacent literals joined) and its fixture files whole.

    seeds.py SOURCE_DIR OUT_DIR [TARGET ...]

OUT_DIR/<target>/ receives one file per distinct input, named by its SHA-1.
"""
import glob
import hashlib
import os
import sys

# Per target: the tests whose literals seed it, then fixture files taken whole.
SOURCES = {
    "fuzz_header_decoding": ["core/content/header_decoding_test.cpp", "core/content/charset_decoding_test.cpp",
                             "core/content/mime_encoding_test.cpp", "testdata/mime/*.eml"],
    "fuzz_html_tokenizer": ["ui/renderer/html_tokenizer_test.cpp", "core/content/character_references_test.cpp",
                            "ui/renderer/html_tokenizer_agreement_test.cpp", "testdata/mime/*.eml"],
    "fuzz_html_sanitizer": ["ui/renderer/html_sanitizer_test.cpp", "ui/renderer/html_sanitizer_agreement_test.cpp",
                            "testdata/renderer/xss-vectors.txt", "testdata/mime/*.eml"],
    "fuzz_css_sanitizer": ["ui/renderer/css_sanitizer_test.cpp", "testdata/renderer/css-hostile/*",
                           "testdata/fuzz/css-sanitizer/*"],
    "fuzz_sanitized_again": ["ui/renderer/css_sanitizer_test.cpp", "ui/renderer/html_sanitizer_test.cpp",
                             "ui/renderer/html_sanitizer_attributes_test.cpp", "ui/renderer/html_sanitizer_images_test.cpp",
                             "testdata/renderer/css-hostile/*", "testdata/fuzz/css-sanitizer/*",
                             "testdata/renderer/xss-vectors.txt", "tests/mail-corpus/hostile/*.eml"],
    "fuzz_html_plain_text": ["core/content/html_plain_text_test.cpp", "core/content/message_mode_test.cpp",
                             "core/content/parsed_body_test.cpp", "testdata/mime/*.eml"],
    "fuzz_flowed_lines": ["core/content/flowed_lines_test.cpp", "core/content/conversation_text_test.cpp"],
    "fuzz_retry_after": ["core/content/retry_after_test.cpp", "core/gmail/gmail_error_test.cpp"],
    "fuzz_gmail_payload": ["core/sync/gmail_mime_part_test.cpp", "core/content/parsed_body_test.cpp",
                           "core/sync/gmail_remote_message_test.cpp", "core/sync/gmail_remote_thread_test.cpp",
                           "testdata/mime/*.json", "testdata/gmail/thread-*.json"],
    "fuzz_gmail_batch": ["core/gmail/gmail_batch_response_part_test.cpp", "core/gmail/gmail_client_batch_test.cpp",
                         "testdata/gmail/batch/*"],
    "fuzz_gmail_wire": ["core/gmail/gmail_wire_test.cpp", "core/gmail/gmail_error_test.cpp",
                        "core/gmail/gmail_diagnosis_test.cpp", "testdata/gmail/*.json"],
    "fuzz_json_columns": ["core/store/json_column_test.cpp", "core/store/mail_records_test.cpp",
                          "core/store/draft_test.cpp", "core/store/account_test.cpp"],
    "fuzz_url": ["platform/url/url_test.cpp", "core/content/link_tracking_test.cpp"],
    "fuzz_login_secrets": ["core/content/login_secrets_test.cpp"],
    "fuzz_gmail_signature": ["core/gmail/gmail_signature_test.cpp", "core/gmail/gmail_client_api_test.cpp"],
    "fuzz_conversation_text": ["core/content/conversation_text_test.cpp"],
    "fuzz_snooze_time": ["core/sending/snooze_time_phrases_test.cpp", "core/sending/snooze_time_zones_test.cpp",
                         "ui/todos/todo_when_input_test.cpp"],
    "fuzz_oauth": ["core/auth/oauth_tokens_test.cpp", "core/auth/oauth_token_client_test.cpp",
                   "core/auth/authorization_request_test.cpp", "core/auth/form_encoding_test.cpp",
                   "core/auth/in_memory_google_sign_in_test.cpp"],
    "fuzz_plain_text_body": ["ui/renderer/plain_text_body_test.cpp", "ui/renderer/link_target_test.cpp",
                             "ui/renderer/resource_resolver_test.cpp"],
    "fuzz_base64_text": ["platform/encoding/base64_test.cpp", "platform/text/utf8_text_test.cpp",
                         "platform/text/grapheme_clusters_test.cpp", "core/gmail/gmail_base64url_test.cpp"],
    "fuzz_defaults_file": ["platform/defaults/user_defaults_test.cpp", "testdata/gmail/*.json"],
    "fuzz_oauth_client_settings": ["core/auth/oauth_client_settings_test.cpp",
                                   "core/auth/oauth_client_configuration_test.cpp"],
    "fuzz_accounts_file": ["core/auth/account_registry_test.cpp", "testdata/fuzz/accounts/*"],
    "fuzz_draft_files": ["core/sending/draft_files_test.cpp", "testdata/fuzz/draft-files/*"],
    "fuzz_redirect_request": ["platform/http/loopback_redirect_listener_test.cpp"],
    "fuzz_label_drag_payload": ["ui/labels/label_list_menus_test.cpp"],
    "fuzz_search_input": ["core/queries/search_query_test.cpp", "ui/search/search_input_test.cpp",
                          "ui/search/search_highlight_test.cpp"],
    "fuzz_response_header_lines": ["platform/http/http_request_test.cpp", "testdata/gmail/batch/*"],
    "fuzz_notification_state": ["core/notifications/notification_ledger_test.cpp",
                                "core/notifications/notification_target_test.cpp",
                                "core/notifications/notification_settings_test.cpp",
                                "core/notifications/notification_storage_test.cpp"],
    "fuzz_messages_stream": ["core/assist/server_sent_event_parser_test.cpp", "core/assist/stream_event_test.cpp",
                             "core/assist/message_assembler_test.cpp", "core/assist/message_stream_reader_test.cpp",
                             "core/assist/messages_request_test.cpp"],
    "fuzz_settings_sync": ["core/settingssync/sync_document_test.cpp",
                           "core/settingssync/directory_key_value_store_test.cpp"],
    "fuzz_cloud_journal": ["platform/cloud/cloud_database_test.cpp", "platform/cloud/cloud_sync_engine_test.cpp"],
    "fuzz_todo_day": ["core/todos/todo_day_test.cpp", "core/todos/todo_test.cpp"],
    "fuzz_on_device_text": ["core/dictation/on_device_text_test.cpp", "platform/text/language_guess_test.cpp",
                            "testdata/ondevice/*"],
    "fuzz_onboarding_plan": ["ui/onboarding/onboarding_answers_test.cpp", "ui/onboarding/onboarding_plan_test.cpp",
                             "ui/onboarding/planned_space_test.cpp", "ui/onboarding/gmail_label_offer_test.cpp"],
    "fuzz_update_feed": ["ui/update/update_feed_test.cpp"],
    "fuzz_onboarding_state": ["ui/onboarding/onboarding_storage_test.cpp", "ui/onboarding/onboarding_step_test.cpp",
                              "ui/onboarding/tour_progress_test.cpp"],
    "fuzz_quoted_history": ["core/assist/quoted_history_test.cpp", "core/assist/assist_prompt_test.cpp"],
    "fuzz_tone_sample": ["core/assist/tone_sample_stripper_test.cpp", "core/assist/tone_learning_test.cpp"],
}

SIMPLE_ESCAPES = {"n": 10, "r": 13, "t": 9, "v": 11, "f": 12, "a": 7, "b": 8, "0": 0,
                  "\\": 92, '"': 34, "'": 39, "?": 63}


def unescape(body):
    """The bytes of an ordinary C++ string literal's body, as UTF-8 for universal names."""
    out = bytearray()
    i = 0
    while i < len(body):
        c = body[i]
        if c != "\\":
            out += c.encode("utf-8")
            i += 1
            continue
        e = body[i + 1]
        if e == "x":
            j = i + 2
            while j < len(body) and body[j] in "0123456789abcdefABCDEF":
                j += 1
            out.append(int(body[i + 2:j], 16) & 0xFF)
            i = j
        elif e in "uU":
            n = 4 if e == "u" else 8
            out += chr(int(body[i + 2:i + 2 + n], 16)).encode("utf-8", "surrogatepass")
            i += 2 + n
        elif e in "01234567":
            j = i + 1
            while j < len(body) and j < i + 4 and body[j] in "01234567":
                j += 1
            out.append(int(body[i + 1:j], 8) & 0xFF)
            i = j
        else:
            out.append(SIMPLE_ESCAPES.get(e, ord(e)))
            i += 2
    return bytes(out)


def literals(source):
    """Each run of adjacent string literals in C++ source, joined, as bytes."""
    found = []
    current = None
    i = 0
    n = len(source)
    while i < n:
        if source.startswith("//", i):
            i = source.find("\n", i)
            i = n if i < 0 else i
            continue
        if source.startswith("/*", i):
            i = source.find("*/", i + 2)
            i = n if i < 0 else i + 2
            continue
        c = source[i]
        if c == "'" and not source[i - 1:i].isalnum():  # a character literal, not a digit separator
            end = i + 1
            while end < n and source[end] != "'":
                end += 2 if source[end] == "\\" else 1
            i = end + 1
            continue
        if c == '"':
            raw = source[i - 1:i] == "R"
            if raw:
                open_paren = source.find("(", i)
                delimiter = ")" + source[i + 1:open_paren] + '"'
                end = source.find(delimiter, open_paren)
                piece = source[open_paren + 1:end].encode("utf-8")
                i = end + len(delimiter)
            else:
                end = i + 1
                while source[end] != '"':
                    end += 2 if source[end] == "\\" else 1
                piece = unescape(source[i + 1:end])
                i = end + 1
            current = piece if current is None else current + piece
            continue
        if not c.isspace() and current is not None:
            found.append(current)
            current = None
        i += 1
    if current is not None:
        found.append(current)
    return found


def inputs(root, patterns):
    for pattern in patterns:
        for path in sorted(glob.glob(os.path.join(root, pattern))):
            with open(path, "rb") as file:
                content = file.read()
            if path.endswith(".cpp"):
                yield from literals(content.decode("utf-8"))
            else:
                yield content


def main():
    root, out = sys.argv[1], sys.argv[2]
    targets = sys.argv[3:] or sorted(SOURCES)
    for target in targets:
        directory = os.path.join(out, target)
        os.makedirs(directory, exist_ok=True)
        for data in inputs(root, SOURCES[target]):
            if not data:
                continue
            name = hashlib.sha1(data).hexdigest()
            with open(os.path.join(directory, name), "wb") as file:
                file.write(data)
        print(f"{target}: {len(os.listdir(directory))} seeds")


if __name__ == "__main__":
    main()
