/* What GMime's parser, a recipient's mail library, reads of each message file: its
 * subject, the display names and addresses of From, To and Cc, the text of each text part
 * that is no attachment, and the names of each part that has one. One line a value, tab
 * separated, every text as the hex of its UTF-8 (GMime converts from the labels); a
 * missing value is "-". Used by check_recipient.py.
 *
 *   gmime_reader FILE...
 */
#include <fcntl.h>
#include <gmime/gmime.h>
#include <stdio.h>
#include <string.h>

static void put_hex(const char* text) {
    if (text == NULL) {
        fputs("\t-", stdout);
        return;
    }
    fputc('\t', stdout);
    for (const unsigned char* p = (const unsigned char*)text; *p != '\0'; ++p) {
        printf("%02x", *p);
    }
    if (*text == '\0') {
        fputs("=", stdout); /* an empty text, told from a missing one */
    }
}

static void put_addresses(const char* field, InternetAddressList* list) {
    if (list == NULL) {
        return;
    }
    for (int i = 0; i < internet_address_list_length(list); ++i) {
        InternetAddress* address = internet_address_list_get_address(list, i);
        fputs(field, stdout);
        put_hex(internet_address_get_name(address));
        put_hex(INTERNET_ADDRESS_IS_MAILBOX(address)
                    ? internet_address_mailbox_get_addr(INTERNET_ADDRESS_MAILBOX(address))
                    : NULL);
        fputc('\n', stdout);
    }
}

static void put_part(GMimeObject* parent, GMimeObject* part, gpointer data) {
    (void)parent;
    (void)data;
    if (!GMIME_IS_PART(part)) {
        return;
    }
    const char* filename = g_mime_part_get_filename(GMIME_PART(part));
    const char* name = g_mime_object_get_content_type_parameter(part, "name");
    if (filename != NULL || name != NULL) {
        fputs("name", stdout);
        put_hex(filename);
        put_hex(name);
        fputc('\n', stdout);
    } else if (GMIME_IS_TEXT_PART(part)) {
        char* text = g_mime_text_part_get_text(GMIME_TEXT_PART(part));
        fputs("text", stdout);
        put_hex(text);
        fputc('\n', stdout);
        g_free(text);
    }
}

int main(int argc, char** argv) {
    g_mime_init();
    for (int i = 1; i < argc; ++i) {
        printf("file\t%s\n", argv[i]);
        GMimeStream* stream = g_mime_stream_fs_open(argv[i], O_RDONLY, 0644, NULL);
        if (stream == NULL) {
            printf("error\tcannot open\n");
            continue;
        }
        GMimeParser* parser = g_mime_parser_new_with_stream(stream);
        GMimeMessage* message = g_mime_parser_construct_message(parser, NULL);
        if (message == NULL) {
            printf("error\tno message\n");
        } else {
            fputs("subject", stdout);
            put_hex(g_mime_message_get_subject(message));
            fputc('\n', stdout);
            put_addresses("from", g_mime_message_get_from(message));
            put_addresses("to", g_mime_message_get_to(message));
            put_addresses("cc", g_mime_message_get_cc(message));
            g_mime_message_foreach(message, put_part, NULL);
            g_object_unref(message);
        }
        g_object_unref(parser);
        g_object_unref(stream);
    }
    g_mime_shutdown();
    return 0;
}
