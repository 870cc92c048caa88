#pragma once

// The program's pictures, embedded as Qt resources. Call brenvo_init_resources() once before
// loading any of them (the library is static, so its resources are not registered on their own).

// Registers the embedded pictures; safe to call more than once.
void brenvo_init_resources();

// Resource path of image or icon resource `number` (":/images/501.png"), or nullptr when the
// program has no such picture. The program icon 504 answers with its largest size.
const char* brenvo_image_path(int number);

// Resource path of the program icon drawn at `size` x `size` pixels (16, 32, 48 or 256),
// or nullptr for any other size.
const char* brenvo_icon_path(int size);
