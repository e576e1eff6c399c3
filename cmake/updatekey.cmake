# SPDX-License-Identifier: GPL-2.0-or-later
# SPDX-FileCopyrightText: 2026 Quillmark
# Without a key an update is checked against the manifest's digest alone: whoever controls the
# manifest decides what is installed. Fine for a developer's build, not for one that is
# shipped, so a release configuration with a real update address and no key warns loudly. The
# default address, under the reserved .invalid domain, reaches nothing.
function(kelvora_warn_unsigned_updates build_type url key)
  if(build_type MATCHES "^(Release|RelWithDebInfo|MinSizeRel)$" AND url
     AND NOT url MATCHES "^[a-zA-Z]+://[^/]*\\.invalid([:/]|$)" AND NOT key)
    message(WARNING
      "************************************************************************\n"
      "  ${build_type} build with an update address but no KELVORA_UPDATE_PUBLIC_KEY:\n"
      "  updates will be installed unsigned. Set -DKELVORA_UPDATE_PUBLIC_KEY=<KEY.pub>\n"
      "  (see README.md, Packages and releases).\n"
      "************************************************************************")
  endif()
endfunction()

# Run as a script (cmake -DBUILD_TYPE=... -DURL=... -DKEY=... -P updatekey.cmake), it only checks.
if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  kelvora_warn_unsigned_updates("${BUILD_TYPE}" "${URL}" "${KEY}")
endif()
