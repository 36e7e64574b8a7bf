// The few calls of the crypto library that the PDF library makes (digests for
// document identifiers and keys, RC4 and AES for encrypted documents, random
// bytes), answered by nettle, which that crypto library itself builds on. Linked
// into stitch.exe only: without the crypto library (and the smart-card module
// loader and network libraries it brings, of which Debian ships no archives) the
// program links fully static, with no dynamic loader to run at each of the 99
// starts a 100-part document costs.
#include <gnutls/crypto.h>
#include <gnutls/gnutls.h>
#include <nettle/aes.h>
#include <nettle/arcfour.h>
#include <nettle/cbc.h>
#include <nettle/md5.h>
#include <nettle/sha2.h>
#include <sys/random.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <new>

// Computes message digests, encrypts and decrypts with RC4 and AES-CBC, and fills buffers with
// random bytes behind the function names of gnutls. A digest or cipher handle is made by its init
// call, carries its state from one data call to the next and is freed by its deinit call. The
// algorithm stored at init decides which union member later calls may touch, so it must stay as
// set for the handle's life. AES in both directions meets in one CBC helper, while RC4 bypasses
// it. Calls that can fail return 0 or a gnutls error code and throw nothing.
struct hash_hd_st {
  gnutls_digest_algorithm_t algorithm;
  union {
    md5_ctx md5;
    sha256_ctx sha256;
    sha512_ctx sha512;  // also SHA-384
  };
};

// Both key schedules sit side by side because AES decryption needs a different one from
// encryption. RC4 uses only the encrypt side, and iv has meaning only for AES.
struct api_cipher_hd_st {
  gnutls_cipher_algorithm_t algorithm;
  union {
    arcfour_ctx rc4;
    aes128_ctx aes128;
    aes192_ctx aes192;
    aes256_ctx aes256;
  } encrypt, decrypt;
  uint8_t iv[AES_BLOCK_SIZE];
};

namespace {

// Zero means "not an AES-CBC cipher", which gnutls_cipher_init relies on as its test.
size_t aesKeySize(gnutls_cipher_algorithm_t algorithm) {
  switch (algorithm) {
    case GNUTLS_CIPHER_AES_128_CBC:
      return 16;
    case GNUTLS_CIPHER_AES_192_CBC:
      return 24;
    case GNUTLS_CIPHER_AES_256_CBC:
      return 32;
    default:
      return 0;
  }
}

// The block functions in the form nettle's CBC mode calls them.
void aes128Encrypt(const void* ctx, size_t n, uint8_t* dst, const uint8_t* src) {
  // The cast sits in a wrapper because calling a function that takes a typed context through a
  // pointer to one taking const void* is undefined behaviour.
  aes128_encrypt(static_cast<const aes128_ctx*>(ctx), n, dst, src);
}
void aes128Decrypt(const void* ctx, size_t n, uint8_t* dst, const uint8_t* src) {
  aes128_decrypt(static_cast<const aes128_ctx*>(ctx), n, dst, src);
}
void aes192Encrypt(const void* ctx, size_t n, uint8_t* dst, const uint8_t* src) {
  aes192_encrypt(static_cast<const aes192_ctx*>(ctx), n, dst, src);
}
void aes192Decrypt(const void* ctx, size_t n, uint8_t* dst, const uint8_t* src) {
  aes192_decrypt(static_cast<const aes192_ctx*>(ctx), n, dst, src);
}
void aes256Encrypt(const void* ctx, size_t n, uint8_t* dst, const uint8_t* src) {
  aes256_encrypt(static_cast<const aes256_ctx*>(ctx), n, dst, src);
}
void aes256Decrypt(const void* ctx, size_t n, uint8_t* dst, const uint8_t* src) {
  aes256_decrypt(static_cast<const aes256_ctx*>(ctx), n, dst, src);
}

// Runs CBC over whole blocks, carrying the handle's chaining value on.
int aesCbc(gnutls_cipher_hd_t h, bool encrypting, const void* in, size_t length, void* out, size_t outLength) {
  // No padding is added or removed here, so the caller must supply whole blocks: 32 bytes pass, 40
  // are refused since 40 % 16 is 8. Refusing before any block is processed leaves the output and
  // the chaining value as they were.
  if (length % AES_BLOCK_SIZE != 0 || outLength < length) return GNUTLS_E_INVALID_REQUEST;
  auto* dst = static_cast<uint8_t*>(out);
  const auto* src = static_cast<const uint8_t*>(in);
  // A union's address is also the address of each of its members, so one untyped pointer serves
  // all three key sizes. The block function chosen below must match the algorithm, as it casts the
  // pointer back.
  const void* key = encrypting ? static_cast<const void*>(&h->encrypt) : static_cast<const void*>(&h->decrypt);
  nettle_cipher_func* block = nullptr;
  switch (h->algorithm) {
    case GNUTLS_CIPHER_AES_128_CBC:
      block = encrypting ? aes128Encrypt : aes128Decrypt;
      break;
    case GNUTLS_CIPHER_AES_192_CBC:
      block = encrypting ? aes192Encrypt : aes192Decrypt;
      break;
    case GNUTLS_CIPHER_AES_256_CBC:
      block = encrypting ? aes256Encrypt : aes256Decrypt;
      break;
    default:
      return GNUTLS_E_INVALID_REQUEST;
  }
  if (encrypting) {
    // Nettle leaves the last ciphertext block in h->iv, so data split over two calls gives the
    // same result as one call.
    cbc_encrypt(key, block, AES_BLOCK_SIZE, h->iv, length, dst, src);
  } else {
    cbc_decrypt(key, block, AES_BLOCK_SIZE, h->iv, length, dst, src);
  }
  return 0;
}

}  // namespace

extern "C" {

int gnutls_hash_init(gnutls_hash_hd_t* dig, gnutls_digest_algorithm_t algorithm) {
  // The nothrow form turns a failed allocation into an error code, as callers of a C interface
  // expect. The caller's handle is assigned only on success.
  auto* h = new (std::nothrow) hash_hd_st{};
  if (!h) return GNUTLS_E_MEMORY_ERROR;
  h->algorithm = algorithm;
  switch (algorithm) {
    case GNUTLS_DIG_MD5:
      md5_init(&h->md5);
      break;
    case GNUTLS_DIG_SHA256:
      sha256_init(&h->sha256);
      break;
    case GNUTLS_DIG_SHA384:
      // SHA-384 is SHA-512 with other starting values and a shortened result, so the two share a
      // context and the update step.
      sha384_init(&h->sha512);
      break;
    case GNUTLS_DIG_SHA512:
      sha512_init(&h->sha512);
      break;
    default:
      delete h;
      return GNUTLS_E_UNWANTED_ALGORITHM;
  }
  *dig = h;
  return 0;
}

int gnutls_hash(gnutls_hash_hd_t h, const void* text, size_t length) {
  const auto* data = static_cast<const uint8_t*>(text);
  switch (h->algorithm) {
    case GNUTLS_DIG_MD5:
      md5_update(&h->md5, length, data);
      return 0;
    case GNUTLS_DIG_SHA256:
      sha256_update(&h->sha256, length, data);
      return 0;
    case GNUTLS_DIG_SHA384:
    case GNUTLS_DIG_SHA512:
      sha512_update(&h->sha512, length, data);
      return 0;
    default:
      return GNUTLS_E_INVALID_REQUEST;
  }
}

// A null digest discards the result and just frees the handle. Otherwise the buffer must hold the
// full digest: 16, 32, 48 or 64 bytes in the order of the cases.
void gnutls_hash_deinit(gnutls_hash_hd_t h, void* digest) {
  auto* out = static_cast<uint8_t*>(digest);
  if (out) {
    switch (h->algorithm) {
      case GNUTLS_DIG_MD5:
        md5_digest(&h->md5, MD5_DIGEST_SIZE, out);
        break;
      case GNUTLS_DIG_SHA256:
        sha256_digest(&h->sha256, SHA256_DIGEST_SIZE, out);
        break;
      case GNUTLS_DIG_SHA384:
        sha384_digest(&h->sha512, SHA384_DIGEST_SIZE, out);
        break;
      case GNUTLS_DIG_SHA512:
        sha512_digest(&h->sha512, SHA512_DIGEST_SIZE, out);
        break;
      default:
        break;
    }
  }
  delete h;
}

size_t gnutls_cipher_get_key_size(gnutls_cipher_algorithm_t algorithm) {
  // For RC4 this is the nominal size only; gnutls_cipher_init takes other lengths within nettle's
  // limits.
  return algorithm == GNUTLS_CIPHER_ARCFOUR_128 ? 16 : aesKeySize(algorithm);
}

int gnutls_cipher_init(gnutls_cipher_hd_t* handle, gnutls_cipher_algorithm_t cipher, const gnutls_datum_t* key,
                       const gnutls_datum_t* iv) {
  auto* h = new (std::nothrow) api_cipher_hd_st{};
  if (!h) return GNUTLS_E_MEMORY_ERROR;
  h->algorithm = cipher;
  const uint8_t* k = key->data;
  if (cipher == GNUTLS_CIPHER_ARCFOUR_128) {
    if (key->size < ARCFOUR_MIN_KEY_SIZE || key->size > ARCFOUR_MAX_KEY_SIZE) {
      delete h;
      return GNUTLS_E_INVALID_REQUEST;
    }
    arcfour_set_key(&h->encrypt.rc4, key->size, k);
  } else if (aesKeySize(cipher) != 0 && key->size == aesKeySize(cipher) && iv && iv->size == AES_BLOCK_SIZE) {
    // The handle needs its own copy because CBC overwrites it with each call.
    std::memcpy(h->iv, iv->data, AES_BLOCK_SIZE);
    if (cipher == GNUTLS_CIPHER_AES_128_CBC) {
      // Both schedules are prepared because init is not told the direction.
      aes128_set_encrypt_key(&h->encrypt.aes128, k);
      aes128_set_decrypt_key(&h->decrypt.aes128, k);
    } else if (cipher == GNUTLS_CIPHER_AES_192_CBC) {
      aes192_set_encrypt_key(&h->encrypt.aes192, k);
      aes192_set_decrypt_key(&h->decrypt.aes192, k);
    } else {
      aes256_set_encrypt_key(&h->encrypt.aes256, k);
      aes256_set_decrypt_key(&h->decrypt.aes256, k);
    }
  } else {
    delete h;
    return GNUTLS_E_UNWANTED_ALGORITHM;
  }
  *handle = h;
  return 0;
}

int gnutls_cipher_encrypt2(gnutls_cipher_hd_t h, const void* text, size_t length, void* ciphertext,
                           size_t cipherLength) {
  if (h->algorithm == GNUTLS_CIPHER_ARCFOUR_128) {
    if (cipherLength < length) return GNUTLS_E_SHORT_MEMORY_BUFFER;
    arcfour_crypt(&h->encrypt.rc4, length, static_cast<uint8_t*>(ciphertext), static_cast<const uint8_t*>(text));
    return 0;
  }
  return aesCbc(h, true, text, length, ciphertext, cipherLength);
}

int gnutls_cipher_decrypt2(gnutls_cipher_hd_t h, const void* ciphertext, size_t length, void* text,
                           size_t textLength) {
  // RC4 XORs data with a key stream, so decrypting is the same operation. Both directions advance
  // the one state in encrypt.rc4, so the order of calls on a handle matters.
  if (h->algorithm == GNUTLS_CIPHER_ARCFOUR_128) return gnutls_cipher_encrypt2(h, ciphertext, length, text, textLength);
  return aesCbc(h, false, ciphertext, length, text, textLength);
}

void gnutls_cipher_deinit(gnutls_cipher_hd_t h) { delete h; }

int gnutls_rnd(gnutls_rnd_level_t, void* data, size_t length) {
  auto* out = static_cast<uint8_t*>(data);
  while (length > 0) {
    // The kernel may return fewer bytes than asked: if 1000 are wanted and 256 arrive, the next
    // round asks for 744.
    const ssize_t n = getrandom(out, length, 0);
    if (n < 0) {
      // A signal arriving before any byte was delivered is no failure; the same request is
      // repeated.
      if (errno == EINTR) continue;
      return GNUTLS_E_RANDOM_FAILED;
    }
    out += n;
    length -= static_cast<size_t>(n);
  }
  return 0;
}

const char* gnutls_strerror(int error) { return error == 0 ? "Success" : "Cryptographic operation failed"; }

}  // extern "C"
