/* libKestrixDLL.so: the fingerprint reader library.
 *
 * Call order: AlgoInit once; OpenTarnetDevice; GetTarnetImage until it returns 2 or 3;
 * ExtractFt on that image; CloseTarnetDevice. GetDeviceStatus, IsOperatingUsbMode and GetUSBKey open and close the
 * reader themselves and always leave it closed. Calls must not overlap: the library keeps
 * one reader connection per process and takes no lock. Buffers belong to the caller and
 * are not checked: an image is 101376 bytes (352 x 288 grey pixels, top row first).
 *
 * KESTRIX_VIRTUAL_READER=1 in the environment replaces the reader with a simulated one. */
#ifndef KESTRIX_KESTRIX_H
#define KESTRIX_KESTRIX_H

#include "kestrix/kestrix_export.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Image geometry: 352, 288, 101376; size of a feature record: 9456. */
KESTRIX_API short GetImgWidth(void);
KESTRIX_API short GetImgHeight(void);
KESTRIX_API int GetImgSize(void);
KESTRIX_API short GetFeatSize(void);

/* The reader connection: 1 on success, 0 on failure. */
KESTRIX_API int OpenTarnetDevice(void);
KESTRIX_API int CloseTarnetDevice(void);
/* Opens and closes the reader; 1 when it could be opened. */
KESTRIX_API int GetDeviceStatus(void);
/* Opens the reader, reads its mode byte (0..255), closes. */
KESTRIX_API int IsOperatingUsbMode(void);
/* Always 0; also exported as IsOperatingELVoltageMode. */
KESTRIX_API short IsOperatingClockMode(void);
KESTRIX_API short IsOperatingELVoltageMode(void);
/* Closes any connection, opens, reads the reader's 4-byte key (first byte least
 * significant), closes; 0 when the reader cannot be opened or the key cannot be read. */
KESTRIX_API int GetUSBKey(void);

/* Captures one image into a 101376-byte buffer:
 *   -1 no image (no connection, transfer failure); the buffer is untouched
 *    0 no finger, or the exposure control gave up
 *    1 finger present, image not yet good: call again
 *    2 good image
 *    3 acceptable image (bright, taken at the lowest gains) */
KESTRIX_API int GetTarnetImage(unsigned char* image);

/* Extracts the minutiae of a 101376-byte image into a 9456-byte feature record (a 9052
 * template followed by a 404 template of the same minutiae): 1 when written; 0 when fewer
 * than 5 minutiae were found (the record is then 9456 zero bytes) or a pointer is null
 * (nothing is touched). */
KESTRIX_API int ExtractFt(const unsigned char* image, unsigned char* feature);

/* Comparisons of two templates: the score (the threshold of the current security level
 * up to 65535) when they match; 0 when the score is below that threshold or a side holds
 * fewer than 9 minutiae; -1 when a template is refused: a minutia count of 100 or more,
 * or a 9052 template whose fields disagree with each other (a stored template that was
 * damaged). A Template404 is 404 bytes, a Template9052 9052 bytes (the first part of a
 * feature record, whose last 404 bytes are its Template404). */
KESTRIX_API int CompareFt404vs404(const void* first, const void* second);
KESTRIX_API int CompareFt404vs9052(const void* template404, const void* template9052);
KESTRIX_API int CompareFt9052vs9052(const void* first, const void* second);

/* Security levels 1..7. A put returns the level, or 0 (nothing changed) for a level out
 * of range. The two 404 puts change one shared setting. */
KESTRIX_API int PutSecurityLevel404vs404(short level);
KESTRIX_API int PutSecurityLevel404vs9052(short level);
KESTRIX_API int PutSecurityLevel9052vs9052(short level);
KESTRIX_API int GetSecurityLevel404vs404(void);
KESTRIX_API int GetSecurityLevel404vs9052(void);
KESTRIX_API int GetSecurityLevel9052vs9052(void);

/* Enrollment from three captures of one finger (images of 101376 bytes). Each capture's
 * feature record is written to record1..record3 whatever the result. Returns 1, 2 or 3 when
 * the captures agree and are good enough, with the enrolled feature record (the minutiae
 * of the three merged around that capture) in enrolled; 0 when they do not agree; -1 when
 * they agree but their quality is too low (enrolled is then untouched). */
KESTRIX_API int Enroll_SingleTemplate(const unsigned char* image1, const unsigned char* image2,
                                      const unsigned char* image3, unsigned char* record1, unsigned char* record2,
                                      unsigned char* record3, unsigned char* enrolled);
/* Chooses the two of six feature records (three stored ones, numbered 1..3, and those of
 * three new images, 4..6) that agree best with the rest: returns 10 * best + second and
 * copies them to best and second; 0 when no two agree enough (outputs untouched). */
KESTRIX_API int Enroll_MultiTemplate(const unsigned char* stored1, const unsigned char* stored2,
                                     const unsigned char* stored3, const unsigned char* image1,
                                     const unsigned char* image2, const unsigned char* image3, unsigned char* best,
                                     unsigned char* second);

/* Builds the lookup tables of the algorithms and sets every security level back to 4;
 * returns 1. */
KESTRIX_API short AlgoInit(void);

/* "DLL ver:...\nCap ver:...\nAlgo ver:..."; valid until the next call, not to be freed. */
KESTRIX_API const char* GetSDKVersion(void);

#ifdef __cplusplus
}
#endif

#endif
